// Creating a host table, or adding fields to an existing one, from the window: a name, a
// display text and rows of fields (name, type, default value). The changes are made through
// the host's administration functions (hostdb::AddTable, hostdb::AddField) and need database
// rights; what the host refuses stays in the dialog with its reason.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "host/Host.h"
#include "hostdb/HostDb.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace Ui {
class TableDialog;
}

namespace hostapp {

class TableDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { NewTable, AddFields };

    // In AddFields mode the table `table` is chosen first (any table when empty).
    TableDialog(host::Application& app, Mode mode, const QString& table = {},
                QWidget* parent = nullptr);
    ~TableDialog() override;

    // The widgets, for tests and keyboard users alike.
    QLineEdit* NameEdit() const;
    QLineEdit* DisplayEdit() const;
    QComboBox* TableBox() const;
    QTableWidget* FieldTable() const;
    QString Problem() const;

    // Appends a field row; `type` is a host type name (text, number, currency, date,
    // boolean).
    void AddFieldRow(const QString& name = {}, const QString& type = QStringLiteral("text"),
                     const QString& defaultValue = {});
    // The fields as entered; rows without a name are left out.
    std::vector<hostdb::FieldSpec> Fields() const;

    // Makes the table or adds the fields, all or nothing; false with the reason in
    // Problem(). The dialog is accepted when it worked.
    bool Apply();
    // What Apply did, for the window's status line.
    QString ResultText() const { return result_; }

private:
    void RemoveFieldRow();
    void ShowExistingFields();

    std::unique_ptr<Ui::TableDialog> ui_;
    host::Application& app_;
    Mode mode_;
    QString result_;
};

}  // namespace hostapp
