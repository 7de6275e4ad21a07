#include "CommonOptions.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"

namespace kmdta::app {

int Settings(int argc, char** argv) {
    CLI::App cli("The settings dialog of the source tables (needs --database-rights).",
                 "kmdta settings");
    CommonOptions options;
    AddCommonOptions(cli, options);
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    int status = 0;
    auto oApp = OpenHost(options, "gui", status);
    if (!oApp) return status;
    CKMDTA addon;
    addon.Settings(*oApp);
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
