#include "demo/Demo.h"

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>

#include "CommonOptions.h"
#include "commands/Commands.h"
#include "host/AutomationError.h"

namespace kmdta::app {

// kmdta demo DIR [--entries N]: a demo host database with bank data and waiting entries.
int Demo(int argc, char** argv) {
    CLI::App cli(
        "Create a demo host database DIR/demo.kdb: addresses with mandates, invoices, "
        "members and refunds as sources, their table settings, the initiator's data, "
        "a bank-data folder and entries waiting in the debit list.",
        "kmdta demo");
    demo::DemoOptions options;
    cli.add_option("DIR", options.dir, "folder of the demo (created; must not hold demo.kdb)")
        ->required();
    cli.add_option("--entries", options.entries,
                   "N valid direct debits from N invoices instead of the sample entries")
        ->check(CLI::NonNegativeNumber);
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    try {
        const std::string file = demo::CreateDemo(options);
        std::cout << "Demo database: " << file << "\n"
                  << "Bank data:     "
                  << (std::filesystem::path(options.dir) / "Bankdaten").string() << "\n"
                  << "Next: kmdta sepa " << file << "\n";
        return 0;
    } catch (const host::AutomationError& e) {
        std::cerr << "kmdta demo: " << e.description() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "kmdta demo: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace kmdta::app
