// kmdta: the command-line host that opens a host database and calls the add-on.
#include "CommandLine.h"
#include "commands/Commands.h"

int main(int argc, char** argv) {
    using namespace kmdta::app;
    // The text is the general help. A bare database argument opens the window like gui, BEFEHL
    // --help shows a command's arguments, and exit status 0 means done, 1 no result and 2 a usage
    // error.
    CommandLine cli(KMDTA_VERSION,
                    "kmdta DB öffnet das Fenster wie kmdta gui DB.\nkmdta BEFEHL --help zeigt die "
                    "Argumente eines Befehls.\nRückgabewert: 0 erledigt, 1 der Lauf endete ohne "
                    "Ergebnis, 2 Aufruffehler.");
    cli.Add(GuiCommand());
    cli.Add(DemoCommand());
    cli.Add(SepaCommand());
    cli.Add(RecoverSepaCommand());
    cli.Add(PrenotifyCommand());
    cli.Add(SaveEntriesCommand());
    cli.Add(DtausCommand());
    cli.Add(RecoverDtausCommand());
    cli.Add(SettingsCommand());
    cli.Add(CollectCommand());
    cli.Add(ReturnsCommand());
    cli.Add(DbCommands());
    cli.Add(BankDataCommand());
    // Run's result is the process exit status.
    return cli.Run(argc, argv);
}
