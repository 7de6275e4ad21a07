// kmdta gui: the host's desktop window over a host database.
#include <QApplication>
#include <iostream>

#include "commands/Commands.h"
#include "host/AutomationError.h"
#include "hostapp/MainWindow.h"
#include "hostapp/WindowSession.h"
#include "hostdb/ExpressionEditorDialog.h"
#include "ui/QtUserInteraction.h"

namespace kmdta::app {
namespace {

// Not a DatabaseCommand: the window may create its database, and later move to another one
// (File › Neu, Öffnen), so the window's session opens and owns the database itself.
class Gui : public Command {
public:
    Gui()
        : Command("gui", "the desktop window: the debit list and every command",
                  "Open the desktop window: the debit list (waiting entries above, refused "
                  "entries below with their reason) and the add-on's commands in a menu and a "
                  "tool bar. A database that does not exist is offered for creation.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("DB", file_, "the host database file (created on request when missing)")
            ->required();
        cli.add_flag("--database-rights", databaseRights_,
                     "open the database with database rights (needed by the settings dialog)");
        cli.add_flag("--create", create_,
                     "create the database without asking when it does not exist");
        cli.add_option("--screenshot", screenshot_,
                       "save a picture of the window as it opens to this PNG file and exit")
            ->option_text("FILE.png");
    }

    int Execute() override {
        // A picture needs no screen: without one it is taken on the offscreen platform.
        ui::EnsureQtApplication(!screenshot_.empty());
        host::SetUI(std::make_unique<ui::QtUserInteraction>());
        hostdb::gui::InstallExpressionEditor();

        hostapp::WindowSession session(databaseRights_);
        const auto ask = session.askCreate;
        // A picture is taken without anyone to answer a question.
        session.askCreate = [this, ask](const QString& file) {
            return create_ || (screenshot_.empty() && ask(file));
        };
        QString error;
        if (!session.Start(QString::fromStdString(file_), error))
            return Fail(file_ + ": " + error.toStdString());
        if (screenshot_.empty()) return QApplication::exec();
        QApplication::processEvents();
        if (!session.Window()->grab().save(QString::fromStdString(screenshot_), "PNG"))
            return Fail(screenshot_ + " cannot be written");
        return 0;
    }

    std::string file_;
    bool databaseRights_ = false;
    bool create_ = false;
    std::string screenshot_;
};

}  // namespace

std::unique_ptr<Command> GuiCommand() { return std::make_unique<Gui>(); }

}  // namespace kmdta::app
