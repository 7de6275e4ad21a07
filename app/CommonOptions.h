// What every add-on command shares: the database argument, the front end (--ui), the
// answer of unattended questions (--answer), opening with database rights, and the exit
// status.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/Host.h"
#include "host/UserInteraction.h"

namespace kmdta::app {

struct CommonOptions {
    std::string database;
    std::string ui;             // empty: the command's default
    std::string answer = "no";  // batch front end: the answer to every Yes/No question
    bool databaseRights = false;
};

// Adds DB and the common options to a command's parser.
void AddCommonOptions(CLI::App& app, CommonOptions& options);

// Parses the command's arguments. Returns the exit status when the command is to stop here
// (0 after --help, 2 for a usage error), nothing when it goes on.
std::optional<int> Parse(CLI::App& app, int argc, char** argv);

// A front end the program can install, by its --ui name.
struct FrontEnd {
    std::string_view name;
    std::unique_ptr<host::UserInteraction> (*make)(const CommonOptions& options);
};

// Installs the front end (`defaultUi` when --ui is not given; "auto" means terminal when
// stdin and stderr are terminals, else batch; "gui" falls back to that when this build has
// no gui) and opens the database. Null after a message on stderr; `status` is then the exit
// status.
std::unique_ptr<host::Application> OpenHost(const CommonOptions& options,
                                            std::string_view defaultUi, int& status);

// --instrument of the SEPA commands: the payment instrument eZahlInst (0 unless given).
inline void AddInstrumentOption(CLI::App& cli, std::int32_t& eZahlInst) {
    static const std::map<std::string, std::int32_t> kInstruments = {{"debits", 0},
                                                                     {"transfers", 1}};
    cli.add_option("--instrument", eZahlInst, "debits (default) or transfers")
        ->transform(CLI::CheckedTransformer(kInstruments));
}

// 0 when the called method gave its result, 1 when it gave its empty/false result or failed.
inline int ExitStatus(bool failed) { return failed ? 1 : 0; }

}  // namespace kmdta::app
