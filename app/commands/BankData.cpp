/*
 * Command "bankdata" takes two required positional paths: a Bundesbank bank-code file and a target
 * folder. It creates the folder and its parents, then hands both paths to
 * paylib::WriteBankDataFiles. A failure there is reported through Fail with the error text that
 * call fills in; on success a confirmation line is printed and the status is 0.
 */
#include "paylib/BankData.h"

#include <filesystem>
#include <iostream>

#include "commands/Commands.h"

namespace kmdta::app {
namespace {

// kmdta bankdata SOURCE DIR: the payment library's bank-data files from a Bundesbank
// bank-code file.
class BankData : public Command {
public:
    BankData()
        : Command("bankdata", "BLZ.DAT, BIC.DAT und BINFO.DAT aus einer Bundesbank-Datei schreiben",
                  "BLZ.DAT, BIC.DAT und BINFO.DAT für die Zahlungsbibliothek aus einer "
                  "Bankleitzahlendatei der Bundesbank schreiben (z. B. "
                  "/usr/share/ktoblzcheck/blz_*.txt).") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("SOURCE", source_, "die Bankleitzahlendatei der Bundesbank")->required();
        cli.add_option("DIR", folder_, "der Ordner der Bankdaten (wird angelegt, wenn er fehlt)")
            ->required();
    }

    int Execute() override {
        std::error_code ec;
        // The error_code overload does not throw. A folder that already exists is not an error,
        // and ec is not looked at afterwards.
        std::filesystem::create_directories(folder_, ec);
        std::string error;
        // On false, `error` holds the message that Fail reports.
        if (!paylib::WriteBankDataFiles(source_, folder_, error)) return Fail(error);
        std::cout << "BLZ.DAT, BIC.DAT and BINFO.DAT written to " << folder_ << "\n";
        return 0;
    }

    std::string source_, folder_;
};

}  // namespace

std::unique_ptr<Command> BankDataCommand() { return std::make_unique<BankData>(); }

}  // namespace kmdta::app
