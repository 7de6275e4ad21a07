/*
 * Registers the sepa command. It asks the add-on's CreateSepaLists to build exchange files for the
 * chosen payment instrument and prints the returned summary on stdout. It then lists the three
 * folders that sit below the database's folder. An empty summary means no file was made: stderr
 * says so and, only if the debit list holds no entries of that instrument, suggests kmdta collect.
 * The exit status always comes from the add-on's LastCallFailed, not from whether a file was made.
 */
#include <filesystem>
#include <iostream>

#include "AddonCommand.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"
#include "host/DebitList.h"
#include "host/UserInteraction.h"

namespace kmdta::app {
namespace {

// Where the run puts its files: below the database's folder.
void PrintWhereTheFilesAre(host::Application& oApp) {
    // For example, a database file in folder D gives D/AddOns/KMDTA, with Austauschdateien,
    // Begleitzettel and Sicherungen below it.
    const auto base = std::filesystem::path(oApp.GetDatabase().DatabaseFileName()).parent_path() /
                      "AddOns" / "KMDTA";
    std::cout << "\nAustauschdateien (für die Bank): " << (base / "Austauschdateien").string()
              << "\nBegleitzettel:                   " << (base / "Begleitzettel").string()
              << "\nSicherungskopien:                " << (base / "Sicherungen").string() << "\n";
}

// Whether the debit list holds entries of the instrument: a run that made no file although
// it had some was refused, and the add-on has said why.
bool ListHoldsEntries(host::Application& oApp, std::int32_t eZahlInst) {
    const auto instrument = host::debits::InstrumentOf(eZahlInst);
    // An eZahlInst with no matching instrument counts as an empty list, so the caller then prints
    // the collect hint.
    if (!instrument) return false;
    host::Database& db = oApp.GetDatabase();
    const auto filter = db.GetParser().CreateRequest(
        host::debits::InstrumentCondition(host::debits::kList, *instrument));
    // The list table is queried with the instrument filter; any returned row makes this true.
    return db.GetTables().Item(host::debits::kList)->GetValues({}, 1, 0, filter.get()).Rows() > 0;
}

class Sepa : public SepaAddonCommand {
public:
    Sepa()
        : SepaAddonCommand(
              "sepa", "SEPA-Dateien aus der Lastschriftliste erstellen; Zusammenfassung auf stdout",
              "SEPA-Austauschdateien aus der Lastschriftliste erstellen; die Zusammenfassung geht "
              "auf stdout.") {}

private:
    int ExecuteWithDatabase(host::Application& oApp) override {
        CKMDTA addon;
        std::string summary = addon.CreateSepaLists(oApp, eZahlInst_);
        host::UI().Progress("");  // clear the progress line before the summary
        if (summary.empty()) {
            std::cerr << "Es wurde keine Austauschdatei erstellt.";
            // If entries exist, the add-on refused the run for its own reason and has reported it,
            // so no hint is added.
            if (!ListHoldsEntries(oApp, eZahlInst_))
                std::cerr << " Einträge kommen mit kmdta collect " << ShownFile()
                          << " --table TABELLE"
                          << (eZahlInst_ == 1 ? " --instrument transfers" : "")
                          << " in die Lastschriftliste.";
            std::cerr << "\n";
            // Even with no file made, the status follows the add-on's LastCallFailed rather than
            // the empty summary.
            return ExitStatus(addon.LastCallFailed());
        }
        std::cout << summary << "\n";
        PrintWhereTheFilesAre(oApp);
        return ExitStatus(addon.LastCallFailed());
    }
};

}  // namespace

std::unique_ptr<Command> SepaCommand() { return std::make_unique<Sepa>(); }

}  // namespace kmdta::app
