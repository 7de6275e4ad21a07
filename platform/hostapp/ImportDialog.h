// Importing a CSV file into a table of the host, as `kmdta db import` does: the dialog shows
// how the columns of the file map to the fields of the table (changeable per column), and
// checks the file against the table as the mapping changes: the rows that would be refused
// stand with their reason below. "Importieren" stores all rows, and is only offered when
// none would be refused.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QTableWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"
#include "hostimport/Csv.h"

namespace Ui {
class ImportDialog;
}

namespace hostapp {

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(host::Application& app, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Reads and parses the file, fills the mapping and checks; false (with the reason shown)
    // for a file that cannot be read or parsed.
    bool LoadFile(const QString& path);

    // The widgets, for tests and keyboard users alike.
    QComboBox* TableBox() const;
    QTableWidget* MappingTable() const;
    // The field chosen for column `column` of the file (the empty text: left out).
    QComboBox* FieldBox(int column) const;
    QString CheckText() const;

    // Checks every row against the table without storing it; true when all would be taken.
    bool Check();
    const std::vector<std::string>& Refused() const { return refused_; }
    bool CanImport() const;

    // Stores the rows; false (the reason in the check text) when nothing was stored.
    bool Import();
    // What Import did, for the window's summary.
    QString ResultText() const { return result_; }

private:
    void TableChanged();
    void Browse();
    std::map<std::string, std::string> ColumnMap() const;
    // Runs the import; with `keep` false everything is undone afterwards.
    bool Run(bool keep);

    std::unique_ptr<Ui::ImportDialog> ui_;
    host::Application& app_;
    QString file_;
    std::vector<hostimport::CsvRecord> rows_;
    std::vector<std::string> refused_;
    bool checked_ = false;
    QString result_;
};

}  // namespace hostapp
