#include "ui/frmNachlauf.h"

#include <QApplication>
#include <QPushButton>

#include "common/Globals.h"
#include "host/UserInteraction.h"
#include "ui/ScreenFit.h"
#include "ui_frmNachlauf.h"

namespace kmdta::ui {

frmNachlauf::frmNachlauf(QWidget* parent) : QDialog(parent), mUi(new Ui::frmNachlauf) {
    mUi->setupUi(this);
    // The run of blanks in Label3 was the classic form's way to start the last sentence on a
    // line of its own; a label that wraps by its font does that with a line break.
    mUi->Label3->setText(mUi->Label3->text().replace(QString(45, ' '), "\n"));
    // Load: caption, version, and printing the list only as the preset.
    setWindowTitle(QString::fromStdString(gAddonName));
    mUi->lblVersion->setText(QString::fromStdString(gVersion));
    mUi->OptionButton1->setChecked(true);
    connect(mUi->cmdOK, &QPushButton::clicked, this, &frmNachlauf::cmdOK_Click);
    connect(mUi->cmdCancel, &QPushButton::clicked, this, &frmNachlauf::reject);
    LimitToScreen(this);
}

frmNachlauf::~frmNachlauf() { delete mUi; }

QString frmNachlauf::Text1() const { return mUi->Text1->toPlainText(); }

void frmNachlauf::SetText1(const QString& text) {
    QString shown = text;
    shown.replace("\r\n", "\n");
    mUi->Text1->setPlainText(shown);
}

void frmNachlauf::cmdOK_Click() {
    Choice = mUi->OptionButton1->isChecked() ? 0 : 1;
    accept();
    QCoreApplication::processEvents();
}

void frmNachlauf::reject() {
    Choice = 9;
    QDialog::reject();
}

std::optional<int> ShowNachlauf(const std::string& sText1) {
    if (!host::UI().ShowsWindows()) return std::nullopt;
    frmNachlauf dlg(QApplication::activeWindow());
    dlg.SetText1(QString::fromStdString(sText1));
    dlg.exec();
    return dlg.Choice;
}

}  // namespace kmdta::ui
