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
        : Command("bankdata", "write BLZ.DAT, BIC.DAT and BINFO.DAT from a Bundesbank file",
                  "Write BLZ.DAT, BIC.DAT and BINFO.DAT for the payment library from a "
                  "Bundesbank bank-code file (e.g. /usr/share/ktoblzcheck/blz_*.txt).") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("SOURCE", source_, "the Bundesbank bank-code file")->required();
        cli.add_option("DIR", folder_, "the bank-data folder (created when missing)")->required();
    }

    int Execute() override {
        std::error_code ec;
        std::filesystem::create_directories(folder_, ec);
        std::string error;
        if (!paylib::WriteBankDataFiles(source_, folder_, error)) return Fail(error);
        std::cout << "BLZ.DAT, BIC.DAT and BINFO.DAT written to " << folder_ << "\n";
        return 0;
    }

    std::string source_, folder_;
};

}  // namespace

std::unique_ptr<Command> BankDataCommand() { return std::make_unique<BankData>(); }

}  // namespace kmdta::app
