// kmdta gui: the host's desktop window over a host database.
#include <QApplication>
#include <iostream>

#include "RunServices.h"
#include "commands/Commands.h"
#include "host/AutomationError.h"
#include "hostapp/MainWindow.h"
#include "hostapp/WindowSession.h"
#include "hostdb/ExpressionEditorDialog.h"
#include "hostdb/PgConnection.h"
#include "ui/QtUserInteraction.h"

namespace kmdta::app {
namespace {

// Not a DatabaseCommand: the window may create its database, and later move to another one
// (File › Neu, Öffnen), so the window's session opens and owns the database itself.
class Gui : public Command {
public:
    Gui()
        : Command("gui", "das Fenster: die Lastschriftliste und alle Befehle",
                  "Das Fenster öffnen: die Lastschriftliste (wartende Einträge oben, abgelehnte "
                  "unten mit ihrem Grund) und die Befehle des Add-ons in Menü und Werkzeugleiste. "
                  "Eine Datenbank, die es nicht gibt, wird zum Anlegen angeboten.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("DB", file_,
                       "die Host-Datenbank (auf Nachfrage angelegt, wenn es sie nicht gibt)")
            ->required();
        cli.add_flag(
            "--database-rights", databaseRights_,
            "die Datenbank mit Datenbank-Rechten öffnen (für den Einstellungsdialog nötig)");
        cli.add_flag("--create", create_,
                     "die Datenbank ohne Nachfrage anlegen, wenn es sie nicht gibt");
        cli.add_option("--screenshot", screenshot_,
                       "ein Bild des Fensters beim Öffnen in diese PNG-Datei speichern und beenden")
            ->option_text("FILE.png");
    }

    int Execute() override {
        // A picture needs no screen: without one it is taken on the offscreen platform.
        ui::EnsureQtApplication(!screenshot_.empty());
        host::SetUI(std::make_unique<ui::QtUserInteraction>());
        hostdb::gui::InstallExpressionEditor();

        hostapp::WindowSession session(databaseRights_);
        // A picture is no working session: it leaves the recent files and the window's
        // remembered size, splitter and columns as they were.
        session.remember = screenshot_.empty();
        const auto ask = session.askCreate;
        // A picture is taken without anyone to answer a question.
        session.askCreate = [this, ask](const QString& file) {
            return create_ || (screenshot_.empty() && ask(file));
        };
        // The DTAUS run prints and asks in every window as it does from the `dtaus` command.
        session.windowMade = [](hostapp::MainWindow& window) {
            window.prepareRun = &InstallRunServices;
        };
        QString error;
        if (!session.Start(QString::fromStdString(file_), error))
            return Fail(hostdb::RedactedUri(file_) + ": " + error.toStdString());
        if (screenshot_.empty()) return QApplication::exec();
        QApplication::processEvents();
        if (!session.Window()->grab().save(QString::fromStdString(screenshot_), "PNG"))
            return Fail(screenshot_ + " kann nicht geschrieben werden");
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
