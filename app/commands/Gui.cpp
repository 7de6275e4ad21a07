// kmdta gui: the host's desktop window over a host database.
#include <QApplication>
#include <iostream>

#include "RunServices.h"
#include "commands/Commands.h"
#include "host/AutomationError.h"
#include "hostapp/MainWindow.h"
#include "hostdb/ExpressionEditorDialog.h"
#include "ui/QtUserInteraction.h"

namespace kmdta::app {
namespace {

class Gui : public DatabaseCommand {
public:
    Gui()
        : DatabaseCommand(
              "gui", "the desktop window: the debit list and every command",
              "Open the desktop window: the debit list (waiting entries above, refused entries "
              "below with their reason) and the add-on's commands in a menu and a tool bar.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_flag("--database-rights", OpenWith().databaseRights,
                     "open the database with database rights (needed by the settings dialog)");
        cli.add_option("--screenshot", screenshot_,
                       "save a picture of the window as it opens to this PNG file and exit")
            ->option_text("FILE.png");
    }

    std::optional<int> Prepare() override {
        // A picture needs no screen: without one it is taken on the offscreen platform.
        ui::EnsureQtApplication(!screenshot_.empty());
        host::SetUI(std::make_unique<ui::QtUserInteraction>());
        hostdb::gui::InstallExpressionEditor();
        return std::nullopt;
    }

    int OpenFailed(const std::string& reason) override { return Fail(File() + ": " + reason); }

    int ExecuteWithDatabase(host::Application& oApp) override {
        hostapp::MainWindow window(oApp);
        // The DTAUS run prints and asks as it does from the `dtaus` command.
        window.prepareRun = &InstallRunServices;
        window.show();
        if (screenshot_.empty()) return QApplication::exec();
        QApplication::processEvents();
        if (!window.grab().save(QString::fromStdString(screenshot_), "PNG"))
            return Fail(screenshot_ + " cannot be written");
        return 0;
    }

    std::string screenshot_;
};

}  // namespace

std::unique_ptr<Command> GuiCommand() { return std::make_unique<Gui>(); }

}  // namespace kmdta::app
