// The add-on's commands (sepa, dtaus, settings, ...): beside DB they share the front end
// (--ui), the answer of unattended questions (--answer) and opening with database rights.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "Command.h"

namespace kmdta::app {

class AddonCommand : public DatabaseCommand {
protected:
    using DatabaseCommand::DatabaseCommand;

    // DB, --ui, --answer and --database-rights.
    void AddSharedOptions(CLI::App& cli) override;
    // Installs the front end.
    std::optional<int> Prepare() override;
    // "kmdta: DB: reason".
    int OpenFailed(const std::string& reason) override;
    // The front end when --ui is not given: "auto" is terminal when stdin and stderr are
    // terminals, else batch.
    virtual std::string_view DefaultFrontEnd() const { return "auto"; }

private:
    std::string ui_;
    std::string answer_ = "no";
};

// --instrument of the SEPA commands: the payment instrument eZahlInst (0 unless given).
inline void AddInstrumentOption(CLI::App& cli, std::int32_t& eZahlInst) {
    static const std::map<std::string, std::int32_t> kInstruments = {{"debits", 0},
                                                                     {"transfers", 1}};
    cli.add_option("--instrument", eZahlInst,
                   "debits (Vorgabe: Lastschriften) oder transfers (Überweisungen)")
        ->transform(CLI::CheckedTransformer(kInstruments));
}

// An add-on command of the SEPA run: --instrument picks direct debits or credit transfers.
class SepaAddonCommand : public AddonCommand {
protected:
    using AddonCommand::AddonCommand;

    void AddSharedOptions(CLI::App& cli) override {
        AddonCommand::AddSharedOptions(cli);
        AddInstrumentOption(cli, eZahlInst_);
    }

    std::int32_t eZahlInst_ = 0;
};

// 0 when the called method gave its result, 1 when it gave its empty/false result or failed.
inline int ExitStatus(bool failed) { return failed ? 1 : 0; }

}  // namespace kmdta::app
