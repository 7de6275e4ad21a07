// kmdta prenotify: the pre-notifications of the waiting direct debits, before the run.
#include <iostream>

#include "AddonCommand.h"
#include "RunServices.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {
namespace {

// Runs CKMDTA::CreatePreNotifications on the opened database. The help text names exit statuses 0,
// 1 and 2; this method itself returns ExitStatus of LastCallFailed.
class Prenotify : public AddonCommand {
public:
    Prenotify()
        : AddonCommand(
              "prenotify", "Vorabankündigungen für die wartenden Lastschriften erstellen",
              "Vor dem SEPA-Lauf jedem Zahlungspflichtigen der wartenden Lastschriften ankündigen, "
              "was eingezogen wird: Gläubiger-ID, Mandatsreferenz, Betrag, Fälligkeitstag (der, "
              "den der nächste Lauf in die Datei schreibt) und Verwendungszweck. Geschrieben "
              "werden je Zahlungspflichtigem (Name, IBAN und Mandatsreferenz) ein Brief als "
              "PDF-Datei, eine PDF-Datei mit allen Briefen zum Drucken und eine CSV-Datei für "
              "den Serienbrief, in einen neuen Ordner unter AddOns/KMDTA/Vorabankuendigungen "
              "neben der Datenbank. Lastschriften, deren Fälligkeitstag näher liegt als die Frist "
              "der Vorabankündigung (Datenbankeigenschaft KMSEPA_Vorabankuendigung, in "
              "Kalendertagen, Vorgabe 14), werden als Warnung aufgeführt. Eine eigene Vorlage "
              "AddOns/KMDTA/Vorlagen/Vorabankuendigung.json wird statt der mitgelieferten "
              "benutzt. Die Lastschriftliste bleibt unverändert. Exit-Status 0: erstellt, 1: "
              "nichts anzukündigen oder ein Fehler, 2: falscher Aufruf.") {}

private:
    int ExecuteWithDatabase(host::Application& oApp) override {
        // Installs the spreadsheet engine and post-run dialog for this database before the add-on
        // writes its files.
        InstallRunServices(oApp.GetDatabase());
        CKMDTA addon;
        const std::string summary = addon.CreatePreNotifications(oApp);
        // The summary is printed only when non-empty. The status depends only on LastCallFailed,
        // not on whether a summary came back.
        if (!summary.empty()) std::cout << summary << "\n";
        return ExitStatus(addon.LastCallFailed());
    }
};

}  // namespace

std::unique_ptr<Command> PrenotifyCommand() { return std::make_unique<Prenotify>(); }

}  // namespace kmdta::app
