// The summary of a collection step: what was taken into the list, what was there already,
// and the records that were skipped, each with its payer, its number in the source table
// (a member or invoice number, when the table has such a field) and the reason. The skipped
// records are shown in a table that scrolls, so that twenty thousand of them fit any screen.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "host/Host.h"
#include "hostdb/collect/Collect.h"

class QMessageBox;
class QTableView;

namespace hostapp {

struct SkippedRow {
    QString payer, number, reason;
};

// The field of a source table that numbers its records ("Mitgliedsnummer", "Nummer",
// "KundenNr", ...); empty when there is none.
QString NumberField(const QStringList& fields);

// The skipped records of a collection from `table`, with the numbers read in one bulk read.
std::vector<SkippedRow> SkippedRows(host::Database& db, const std::string& table,
                                    const std::vector<hostdb::collect::Skipped>& skipped);

// The summary text, counts with thousands points; the skipped records only by their number.
QString CollectSummaryText(const hostdb::collect::Result& r, const QString& table, bool transfers);

class SkippedModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { colPayer, colNumber, colReason, colCount };
    explicit SkippedModel(std::vector<SkippedRow> rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<SkippedRow> rows_;
};

// Puts a table of `rows` into `box` between its text and its buttons, with the whole reason
// of the current row below it (a label named "lblSkippedReason"); returns the table (named
// "tblSkipped").
QTableView* AddSkippedTable(QMessageBox* box, std::vector<SkippedRow> rows);

}  // namespace hostapp
