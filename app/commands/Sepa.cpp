#include <filesystem>
#include <iostream>

#include "CommonOptions.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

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

}  // namespace

int Sepa(int argc, char** argv) {
    CLI::App cli("Create SEPA exchange files from the debit list; the summary goes to stdout.",
                 "kmdta sepa");
    CommonOptions options;
    AddCommonOptions(cli, options);
    std::int32_t eZahlInst = 0;
    AddInstrumentOption(cli, eZahlInst);
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    int status = 0;
    auto oApp = OpenHost(options, "auto", status);
    if (!oApp) return status;
    CKMDTA addon;
    std::string summary = addon.CreateSepaLists(*oApp, eZahlInst);
    host::UI().Progress("");  // clear the progress line before the summary
    if (summary.empty()) {
        std::cerr << "Es wurde keine Austauschdatei erstellt. Einträge kommen mit kmdta collect "
                  << options.database << " --table TABELLE"
                  << (eZahlInst == 1 ? " --instrument transfers" : "")
                  << " in die Lastschriftliste.\n";
        return ExitStatus(addon.LastCallFailed());
    }
    std::cout << summary << "\n";
    PrintWhereTheFilesAre(*oApp);
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
