// The desktop front end of the user-interaction service: Qt message boxes with the icon,
// buttons, default button and title the flags ask for, the folder picker, and processing
// of pending window messages.
#pragma once

#include <QMessageBox>
#include <string>

#include "host/UserInteraction.h"

namespace kmdta::ui {

// True when windows can be shown: a display is set, or a Qt platform was chosen explicitly
// (QT_QPA_PLATFORM).
bool DisplayAvailable();

// Makes sure a QApplication exists (created once for the life of the process). Without a
// display it is created on the offscreen platform when `offscreenWithoutDisplay` is set;
// otherwise that is an error (AutomationError).
void EnsureQtApplication(bool offscreenWithoutDisplay = false);
// Destroys the application EnsureQtApplication made, if any; the program calls it before it
// returns from main.
void ShutdownQtApplication();

class QtUserInteraction : public host::UserInteraction {
public:
    QtUserInteraction();

    int MsgBox(const std::string& text, int flags, const std::string& title) override;
    void DoEvents() override;
    std::string BrowseForFolder(const std::string& title) override;
    bool ShowsWindows() const override { return true; }

    // The message box MsgBox would show, set up but not shown (the caller owns it).
    static QMessageBox* BuildMessageBox(const std::string& text, int flags,
                                        const std::string& title);
};

}  // namespace kmdta::ui
