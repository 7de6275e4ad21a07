#include "CommonOptions.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {

int RecoverDtaus(int argc, char** argv) {
    CLI::App cli("Put the entries of the last DTAUS run back into the debit list.",
                 "kmdta recover-dtaus");
    CommonOptions options;
    AddCommonOptions(cli, options);
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    int status = 0;
    auto oApp = OpenHost(options, "auto", status);
    if (!oApp) return status;
    CKMDTA addon;
    addon.RecoverLastEntries(*oApp);
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
