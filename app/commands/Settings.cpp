#include <iostream>

#include "CommonOptions.h"
#include "commands/Commands.h"
#include "commands/TableSettingCli.h"
#include "entry/CKMDTA.h"
#include "hostdb/ExpressionEditorDialog.h"
#include "hostdb/HostDb.h"
#include "ui/ShowSettings.h"

namespace kmdta::app {

int Settings(int argc, char** argv) {
    CLI::App cli(
        "The settings dialog of the source tables (needs --database-rights); --show and --set "
        "read and change a table setting without the dialog.",
        "kmdta settings");
    CommonOptions options;
    AddCommonOptions(cli, options);
    std::string screenshot, showTable;
    std::vector<std::string> set;
    cli.add_option("--screenshot", screenshot,
                   "render the dialog as loaded into FILE.png and exit (no display needed)")
        ->option_text("FILE.png");
    auto* showOpt = cli.add_option("--show", showTable,
                                   "print the setting of TABLE (or of every table) field by field")
                        ->expected(0, 1)
                        ->option_text("[TABLE]");
    auto* setOpt = cli.add_option("--set", set,
                                  "change one field of TABLE's setting: POSITION is 0..20 or the "
                                  "name --show prints; expressions are checked first")
                       ->expected(3)
                       ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                       ->option_text("TABLE POSITION VALUE (repeatable)");
    showOpt->excludes(setOpt);
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    if (showOpt->count() || setOpt->count()) {
        try {
            auto app = hostdb::OpenApplication(options.database,
                                               {.databaseRights = options.databaseRights});
            auto& db = app->GetDatabase();
            if (setOpt->count()) {
                std::vector<SettingChange> changes;
                for (size_t i = 0; i + 2 < set.size(); i += 3)
                    changes.push_back({set[i], set[i + 1], set[i + 2]});
                return SetTableSettings(db, changes);
            }
            return ShowTableSettings(db, showTable);
        } catch (const host::AutomationError& e) {
            std::cerr << "kmdta settings: " << e.description() << "\n";
            return 1;
        }
    }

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
