// kmdta gui: the host's desktop window over a host database.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QTimer>
#include <iostream>

#include "CommonOptions.h"
#include "commands/Commands.h"
#include "hostapp/MainWindow.h"
#include "hostdb/ExpressionEditorDialog.h"
#include "hostdb/HostDb.h"
#include "ui/QtUserInteraction.h"

namespace kmdta::app {

int Gui(int argc, char** argv) {
    CLI::App cli(
        "Open the desktop window: the debit list (waiting entries above, refused entries "
        "below with their reason) and the add-on's commands in a menu and a tool bar.",
        "kmdta gui");
    std::string file, screenshot;
    bool databaseRights = false;
    cli.add_option("DB", file, "the host database file")->required()->check(CLI::ExistingFile);
    cli.add_flag("--database-rights", databaseRights,
                 "open the database with database rights (needed by the settings dialog)");
    cli.add_option("--screenshot", screenshot,
                   "save a picture of the window as it opens to this PNG file and exit")
        ->option_text("FILE.png");
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    try {
        // A picture needs no screen: without one it is taken on the offscreen platform.
        ui::EnsureQtApplication(!screenshot.empty());
    } catch (const host::AutomationError& e) {
        std::cerr << "kmdta gui: " << e.description() << "\n";
        return 1;
    }
    host::SetUI(std::make_unique<ui::QtUserInteraction>());
    hostdb::gui::InstallExpressionEditor();
    std::unique_ptr<host::Application> oApp;
    try {
        hostdb::OpenOptions open;
        open.databaseRights = databaseRights;
        oApp = hostdb::OpenApplication(file, open);
    } catch (const std::exception& e) {
        std::cerr << "kmdta gui: " << file << ": " << e.what() << "\n";
        return 1;
    }

    int status = 0;
    {
        hostapp::MainWindow window(*oApp);
        window.show();
        if (screenshot.empty()) {
            status = QApplication::exec();
        } else {
            QApplication::processEvents();
            if (!window.grab().save(QString::fromStdString(screenshot), "PNG")) {
                std::cerr << "kmdta gui: " << screenshot << " cannot be written\n";
                status = 1;
            }
        }
    }
    return status;
}

}  // namespace kmdta::app
