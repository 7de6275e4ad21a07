#include "ui/QtUserInteraction.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <memory>

#include "host/AutomationError.h"
#include "ui/GermanLocale.h"
#include "ui/ScreenFit.h"

namespace kmdta::ui {

namespace {

struct IconEntry {
    int flag;
    QMessageBox::Icon icon;
};
constexpr IconEntry kIcons[] = {
    {host::mb::Critical, QMessageBox::Critical},
    {host::mb::Question, QMessageBox::Question},
    {host::mb::Exclamation, QMessageBox::Warning},
    {host::mb::Information, QMessageBox::Information},
};

struct ButtonEntry {
    QMessageBox::StandardButton button;
    int answer;
    const char* text;  // German, whatever the language Qt was built for
};
// Buttons of each button set, in the order their "default button" numbers count them.
const std::vector<ButtonEntry>& ButtonsOf(int flags) {
    static const std::vector<ButtonEntry> okOnly{{QMessageBox::Ok, host::answer::OK, "OK"}};
    static const std::vector<ButtonEntry> yesNo{{QMessageBox::Yes, host::answer::Yes, "&Ja"},
                                                {QMessageBox::No, host::answer::No, "&Nein"}};
    return (flags & host::mb::ButtonMask) == host::mb::YesNo ? yesNo : okOnly;
}

// Message texts break lines with CR LF or a lone CR; the dialog wants LF.
QString DisplayText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

}  // namespace

namespace {
QApplication* gOwnApplication = nullptr;  // made by EnsureQtApplication, not by a caller
}  // namespace

bool DisplayAvailable() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(var)) return true;
    return false;
}

void EnsureQtApplication(bool offscreenWithoutDisplay) {
    if (QCoreApplication::instance()) return;
    if (!DisplayAvailable()) {
        if (!offscreenWithoutDisplay)
            throw host::AutomationError(host::err::InvalidArgument, "kmdta",
                                        "Für Dialoge wird eine grafische Oberfläche benötigt "
                                        "(DISPLAY ist nicht gesetzt).");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "kmdta";
    static char* argv[] = {name, nullptr};
    gOwnApplication = new QApplication(argc, argv);
    UseGerman();
}

void ShutdownQtApplication() {
    // Before the exit handlers run: Qt's input devices and windows must go while the
    // application object still exists.
    delete gOwnApplication;
    gOwnApplication = nullptr;
}

QtUserInteraction::QtUserInteraction() { EnsureQtApplication(); }

QMessageBox* QtUserInteraction::BuildMessageBox(const std::string& text, int flags,
                                                const std::string& title) {
    auto* box = new QMessageBox(QApplication::activeWindow());
    box->setWindowTitle(QString::fromStdString(title));
    box->setText(DisplayText(text));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(QMessageBox::NoIcon);
    for (const auto& e : kIcons)
        if ((flags & host::mb::IconMask) == e.flag) box->setIcon(e.icon);

    const auto& buttons = ButtonsOf(flags);
    for (const auto& b : buttons) box->addButton(b.button)->setText(QString::fromUtf8(b.text));
    const size_t def = static_cast<size_t>((flags & host::mb::DefaultMask) >> 8);
    box->setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
    // Escape answers No in a Yes/No question, as closing the box does.
    box->setEscapeButton(buttons.back().button);
    LimitMessageBox(box);
    return box;
}

int QtUserInteraction::MsgBox(const std::string& text, int flags, const std::string& title) {
    std::unique_ptr<QMessageBox> box(BuildMessageBox(text, flags, title));
    const int clicked = box->exec();
    for (const auto& b : ButtonsOf(flags))
        if (clicked == b.button) return b.answer;
    return ButtonsOf(flags).back().answer;
}

void QtUserInteraction::DoEvents() { QCoreApplication::processEvents(); }

std::string QtUserInteraction::BrowseForFolder(const std::string& title) {
    // Qt's own dialog, so that its buttons can be given German texts.
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Auswählen"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Abbrechen"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Ordner:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace kmdta::ui
