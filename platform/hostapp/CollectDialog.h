// Asks what the collection step is to take into the debit list: the source table, debits or
// transfers, a filter, the execution date and, for tables the expressions read besides the
// source table, the field that links them. "Vorschau" counts the records the filter lets
// through and names the tables still to be linked.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <memory>
#include <vector>

#include "host/Host.h"
#include "hostdb/collect/Collect.h"

namespace Ui {
class CollectDialog;
}

namespace hostapp {

class CollectDialog : public QDialog {
    Q_OBJECT
public:
    CollectDialog(host::Database& db, QWidget* parent = nullptr);
    ~CollectDialog() override;

    // What the user chose; valid after the dialog was accepted.
    const hostdb::collect::Expressions& Expressions() const { return expressions_; }
    hostdb::collect::Options Options() const;

    // The widgets, for tests and keyboard users alike.
    QComboBox* TableBox() const;
    QComboBox* InstrumentBox() const;
    void SetFilter(const QString& filter);
    // Fills the preview text; returns false (with the reason shown) when the choice
    // cannot be collected.
    bool Preview();

private:
    void TableChanged();
    bool ReadChoice(QString& problem);

    std::unique_ptr<Ui::CollectDialog> ui_;
    host::Database& db_;
    hostdb::collect::Expressions expressions_;
    struct LinkRow {
        QString table;
        QComboBox* field;
    };
    std::vector<LinkRow> links_;
};

}  // namespace hostapp
