/*
 * Command "demo" passes DIR and the optional --entries value to demo::CreateDemo. CreateDemo
 * returns the path of the new database. The command then prints that path, the "Bankdaten" folder
 * inside DIR, and the commands to run next. Without --entries the hint lists three collect calls
 * (members, invoices linked to addresses, refunds as transfers) followed by a sepa run. With
 * --entries it names only the sepa run.
 */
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
        : Command("demo", "Demo-Datenbank, Bankdaten und Beispiel-Datensätze in DIR",
                  "Eine Demo-Datenbank DIR/demo.kdb anlegen: Adressen mit Mandaten, Rechnungen, "
                  "Mitglieder und Erstattungen als Quellen, ihre Tabelleneinstellungen, die Daten "
                  "des Zahlungsempfängers und einen Ordner mit Bankdaten. kmdta collect übernimmt "
                  "die Quellen dann in die Lastschriftliste.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("DIR", options_.dir,
                       "Ordner der Demo (wird angelegt; darf keine demo.kdb enthalten)")
            ->required();
        // The check rejects negative input, so a value below zero can only be DemoOptions' own
        // initial value, meaning --entries was not given.
        cli.add_option("--entries", options_.entries,
                       "N gültige Lastschriften aus N Rechnungen statt der Beispiel-Einträge")
            ->check(CLI::NonNegativeNumber);
    }

    int Execute() override {
        const std::string file = demo::CreateDemo(options_);
        std::cout << "Demo-Datenbank: " << file << "\n"
                  << "Bankdaten:      "
                  << (std::filesystem::path(options_.dir) / "Bankdaten").string() << "\n";
        // Negative means the sample entries were created: they are only sources, and each still
        // needs a collect call.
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
