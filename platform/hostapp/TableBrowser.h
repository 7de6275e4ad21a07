// A read-only look at any table of the host database (source tables, backup, archive):
// every field as a column, the records a filter expression of the host language lets through.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "host/Host.h"

class QComboBox;
class QLineEdit;
class QLabel;
class QTableView;
class QPushButton;

namespace hostapp {

// The values of one table as texts, read in one bulk call.
class TableValuesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Raises AutomationError for an unknown table or a filter that does not compile.
    void Load(host::Database& db, const std::string& table, const std::string& filter);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The object id of the record in row `row`.
    const std::string& Oid(int row) const { return oids_.at(static_cast<size_t>(row)); }

private:
    std::vector<std::string> oids_;
    std::vector<QString> headers_;
    std::vector<QString> cells_;  // row-major
};

class TableBrowser : public QDialog {
    Q_OBJECT
public:
    TableBrowser(host::Database& db, QWidget* parent = nullptr);

    QComboBox* TableBox() const { return tableBox_; }
    QLineEdit* FilterEdit() const { return filter_; }
    QTableView* View() const { return view_; }
    QLabel* StatusLabel() const { return status_; }
    // Reads the chosen table with the filter; a faulty filter is shown, not raised.
    void Refresh();

    // ---- member data: records of source tables edited in a form (TableBrowserRecords.cpp)
    // Adds "Neu", "Bearbeiten" and "Löschen"; Enter or a double click opens a record. The
    // debit list tables stay read-only: the add-on keeps them.
    void EnableRecordEditing(host::Application& app);
    // The form on the current record (`create`: a new one); tests set formHook to fill the
    // form instead of a person (it returns whether to save, like exec()).
    void OpenRecord(bool create);
    void DeleteCurrent();
    QPushButton* NewButton() const { return newButton_; }
    QPushButton* EditButton() const { return editButton_; }
    QPushButton* DeleteButton() const { return deleteButton_; }
    std::function<bool(class RecordForm&)> formHook;

private:
    host::Database& db_;
    TableValuesModel* model_;
    QComboBox* tableBox_;
    QLineEdit* filter_;
    QTableView* view_;
    QLabel* status_;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool Editable() const;
    void UpdateRecordButtons();
    host::Application* app_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
};

}  // namespace hostapp
