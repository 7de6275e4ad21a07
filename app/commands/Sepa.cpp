#include <filesystem>
#include <iostream>

#include "AddonCommand.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"
#include "host/UserInteraction.h"

namespace kmdta::app {
namespace {

// Where the run puts its files: below the database's folder.
void PrintWhereTheFilesAre(host::Application& oApp) {
    const auto base = std::filesystem::path(oApp.GetDatabase().DatabaseFileName()).parent_path() /
                      "AddOns" / "KMDTA";
    std::cout << "\nAustauschdateien (für die Bank): " << (base / "Austauschdateien").string()
              << "\nBegleitzettel:                   " << (base / "Begleitzettel").string()
              << "\nSicherungskopien:                " << (base / "Sicherungen").string() << "\n";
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
            std::cerr << "Es wurde keine Austauschdatei erstellt. Einträge kommen mit kmdta "
                         "collect "
                      << ShownFile() << " --table TABELLE"
                      << (eZahlInst_ == 1 ? " --instrument transfers" : "")
                      << " in die Lastschriftliste.\n";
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
