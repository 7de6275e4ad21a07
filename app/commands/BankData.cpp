#include "paylib/BankData.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "CommonOptions.h"
#include "commands/Commands.h"

namespace kmdta::app {

// kmdta bankdata SOURCE DIR: the payment library's bank-data files from a Bundesbank
// bank-code file.
int BankData(int argc, char** argv) {
    CLI::App cli(
        "Write BLZ.DAT, BIC.DAT and BINFO.DAT for the payment library from a "
        "Bundesbank bank-code file (e.g. /usr/share/ktoblzcheck/blz_*.txt).",
        "kmdta bankdata");
    std::string source, folder;
    cli.add_option("SOURCE", source, "the Bundesbank bank-code file")->required();
    cli.add_option("DIR", folder, "the bank-data folder (created when missing)")->required();
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string error;
    if (!paylib::WriteBankDataFiles(source, folder, error)) {
        std::cerr << "kmdta bankdata: " << error << "\n";
        return 1;
    }
    std::cout << "BLZ.DAT, BIC.DAT and BINFO.DAT written to " << folder << "\n";
    return 0;
}

}  // namespace kmdta::app
