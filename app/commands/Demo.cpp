#include "demo/Demo.h"

#include <filesystem>
#include <iostream>

#include "commands/Commands.h"

namespace kmdta::app {
namespace {

// kmdta demo DIR [--entries N]: a demo host database with bank data and waiting entries.
class Demo : public Command {
public:
    Demo()
        : Command("demo", "demo host database, bank data and sample source records in DIR",
                  "Create a demo host database DIR/demo.kdb: addresses with mandates, invoices, "
                  "members and refunds as sources, their table settings, the initiator's data "
                  "and a bank-data folder. kmdta collect then takes the sources into the debit "
                  "list.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("DIR", options_.dir, "folder of the demo (created; must not hold demo.kdb)")
            ->required();
        cli.add_option("--entries", options_.entries,
                       "N valid direct debits from N invoices instead of the sample entries")
            ->check(CLI::NonNegativeNumber);
    }

    int Execute() override {
        const std::string file = demo::CreateDemo(options_);
        std::cout << "Demo-Datenbank: " << file << "\n"
                  << "Bankdaten:      "
                  << (std::filesystem::path(options_.dir) / "Bankdaten").string() << "\n";
        if (options_.entries < 0)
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
    }

    demo::DemoOptions options_;
};

}  // namespace

std::unique_ptr<Command> DemoCommand() { return std::make_unique<Demo>(); }

}  // namespace kmdta::app
