#include "CommonOptions.h"
#include "commands/Commands.h"
#include "entry/CKMDTA.h"
#include "hostdb/ExpressionEditorDialog.h"
#include "ui/ShowSettings.h"

namespace kmdta::app {

int Settings(int argc, char** argv) {
    CLI::App cli("The settings dialog of the source tables (needs --database-rights).",
                 "kmdta settings");
    CommonOptions options;
    AddCommonOptions(cli, options);
    std::string screenshot;
    cli.add_option("--screenshot", screenshot,
                   "render the dialog as loaded into FILE.png and exit (no display needed)")
        ->option_text("FILE.png");
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    // Pictures are made unattended: messages then go to stderr unless --ui says otherwise.
    ui::SetScreenshotFile(screenshot);
    hostdb::gui::InstallExpressionEditor();
    int status = 0;
    auto oApp = OpenHost(options, screenshot.empty() ? "gui" : "batch", status);
    if (!oApp) return status;
    CKMDTA addon;
    addon.Settings(*oApp);
    return ExitStatus(addon.LastCallFailed());
}

}  // namespace kmdta::app
