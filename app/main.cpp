// kmdta: the command-line host that opens a host database and calls the add-on.
#include "CommandLine.h"
#include "commands/Commands.h"

int main(int argc, char** argv) {
    using namespace kmdta::app;
    CommandLine cli(KMDTA_VERSION,
                    "kmdta DB opens the window as kmdta gui DB does.\n"
                    "kmdta COMMAND --help shows the arguments of a command.\n"
                    "Exit status: 0 done, 1 the run ended without result, 2 usage error.");
    cli.Add(GuiCommand());
    cli.Add(DemoCommand());
    cli.Add(SepaCommand());
    cli.Add(RecoverSepaCommand());
    cli.Add(SaveEntriesCommand());
    cli.Add(DtausCommand());
    cli.Add(RecoverDtausCommand());
    cli.Add(SettingsCommand());
    cli.Add(CollectCommand());
    cli.Add(DbCommands());
    cli.Add(BankDataCommand());
    return cli.Run(argc, argv);
}
