/*
 * Opens the settings dialog after loading it. Normally it is fitted to the screen and run modally.
 * When a screenshot file is set, the dialog is shown briefly, saved as a PNG and closed without
 * waiting for the user.
 */
#include "ui/ShowSettings.h"

#include <QApplication>
#include <QPixmap>

#include "host/AutomationError.h"
#include "ui/QtUserInteraction.h"
#include "ui/ScreenFit.h"
#include "ui/frmSettings.h"

namespace kmdta::ui {

namespace {
std::string& ScreenshotFile() {
    static std::string file;
    return file;
}

void SaveScreenshot(frmSettings& frm, const std::string& file) {
    FitToScreen(&frm);
    frm.show();
    // Processing events lets the shown dialog lay out and paint before it is grabbed.
    QCoreApplication::processEvents();
    const QPixmap picture = frm.grab();
    frm.hide();
    if (!picture.save(QString::fromStdString(file), "PNG"))
        throw host::AutomationError(
            host::err::PathNotFound, "frmSettings",
            "Das Bild des Dialogs konnte nicht in " + file + " gespeichert werden.");
}
}  // namespace

void SetScreenshotFile(const std::string& file) { ScreenshotFile() = file; }

void ShowSettings() {
    // The offscreen platform is allowed only when taking a screenshot.
    EnsureQtApplication(!ScreenshotFile().empty());
    frmSettings frm(QApplication::activeWindow());
    frm.Form_Load();
    if (!ScreenshotFile().empty()) {
        SaveScreenshot(frm, ScreenshotFile());
        return;
    }
    FitToScreen(&frm);
    frm.exec();
}

}  // namespace kmdta::ui
