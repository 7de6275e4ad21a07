// The post-run dialog of the DTAUS writer: names the exchange file about to be written and
// asks which documents to print afterwards. Choice: 0 list only, 1 accompanying note and
// list, 9 cancelled.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

namespace Ui {
class frmNachlauf;
}

namespace kmdta::ui {

class frmNachlauf : public QDialog {
    Q_OBJECT

public:
    explicit frmNachlauf(QWidget* parent = nullptr);
    ~frmNachlauf() override;

    // The file name box; the writer puts the file name in place of "%d" before showing.
    QString Text1() const;
    void SetText1(const QString& text);

    int Choice = 0;

public slots:
    void reject() override;  // Abbrechen, Escape and the close box cancel

private slots:
    void cmdOK_Click();

private:
    Ui::frmNachlauf* mUi;
};

// Shows the dialog modally when the desktop front end is in use and answers its Choice;
// std::nullopt otherwise (the writer then asks through the user-interaction service).
// `sText1` is the text of the file name box with the file name already in place.
std::optional<int> ShowNachlauf(const std::string& sText1);

}  // namespace kmdta::ui
