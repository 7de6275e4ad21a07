// The settings dialog: which tables of the database feed the debit list, the host
// expressions that make an entry of one of their records, the confirmation written back
// into the source record, and the database-wide "one exchange file" switch.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

class QLineEdit;
namespace Ui {
class frmSettings;
}

namespace kmdta::ui {

class frmSettings : public QDialog {
    Q_OBJECT

public:
    explicit frmSettings(QWidget* parent = nullptr);
    ~frmSettings() override;

    // Fills and selects the table list and shows the stored switch.
    void Form_Load();

    // True when a box changed since the last load or save; writing it also enables or
    // disables cmdAccept.
    bool Changed() const { return mbChanged; }
    void SetChanged(bool changed);

    // Validates and stores the setting of the selected table; true when stored.
    bool SaveTableSetting();

    // The table whose setting the boxes show (null before the first selection).
    const host::TablePtr& SelectedTable() const { return mtblSelected; }

private:
    void lstTables_Click();
    void cmdOK_Click();
    void cmdAccept_Click();
    void cmdDelete_Click();
    void chkOneFile_Click();
    void EditExpression(QLineEdit* box, const char* caption);
    void ReadDataSettings();
    void GetCheckboxValue();
    void ClearBoxes();
    void AlignColumns();

    QLineEdit* Box(int position) const;

    std::unique_ptr<Ui::frmSettings> ui;
    std::vector<std::string> msTables;  // host name of the table at each list position
    host::TablePtr mtblSelected;
    bool mbChanged = false;
    bool mbLoading = false;
};

}  // namespace kmdta::ui
