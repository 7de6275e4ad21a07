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
        "members and refunds as sources, their table settings, the initiator's data and "
        "a bank-data folder. kmdta collect then takes the sources into the debit list.",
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
        std::cout << "Demo-Datenbank: " << file << "\n"
                  << "Bankdaten:      "
                  << (std::filesystem::path(options.dir) / "Bankdaten").string() << "\n";
        if (options.entries < 0)
            std::cout << "Nächste Schritte:\n"
                      << "  kmdta collect " << file << " --table Mitglieder\n"
                      << "  kmdta collect " << file
                      << " --table Rechnungen --link Adressen=AdresseOid --filter "
                         "'Rechnungen->AdresseOid <> \"\"'\n"
                      << "  kmdta collect " << file
                      << " --table Erstattungen --link Adressen=AdresseOid --instrument "
                         "transfers\n"
                      << "  kmdta sepa " << file << "\n";
        else
            std::cout << "Nächster Schritt: kmdta sepa " << file << "\n";
        return 0;
    } catch (const host::AutomationError& e) {
        std::cerr << "kmdta demo: " << e.description() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "kmdta demo: " << e.what() << "\n";
    }
    return 1;
}

}  // namespace kmdta::app
