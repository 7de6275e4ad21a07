/*
 * A read-only viewer for any table of the database. TableValuesModel fetches every field of the
 * chosen table as text into one row-major vector, using one "Table->Field" request per field and
 * an optional filter expression. TableBrowser shows the model through a sorting proxy and reloads
 * it when the table changes or Return is pressed in the filter. A failing load is reported in the
 * status line and the previous rows stay.
 */
#include "TableBrowser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "host/AutomationError.h"
#include "ui/ScreenFit.h"

namespace hostapp {

void TableValuesModel::Load(host::Database& db, const std::string& table,
                            const std::string& filter) {
    auto t = db.GetTables().Item(table);
    auto& fields = t->GetFields();
    std::vector<host::RequestPtr> requests;
    std::vector<QString> headers;
    for (int i = 0; i < fields.Count(); ++i) {
        const std::string name = fields.Item(i).Name();
        headers.push_back(QString::fromStdString(name));
        // The table's own spelling of its name is used, so requests match however the caller named
        // it.
        requests.push_back(db.GetParser().CreateRequest(t->Name() + "->" + name));
    }
    host::RequestPtr where;
    // An empty filter passes no condition, so all records are fetched.
    if (!filter.empty()) where = db.GetParser().CreateRequest(filter);
    const host::ValueGrid grid = t->GetValues(requests, -1, 0, where.get());
    std::vector<QString> cells;
    cells.reserve(static_cast<size_t>(grid.Rows()) * headers.size());
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Columns(); ++c) {
            QString text;
            // A value that cannot be turned into text becomes an empty cell, keeping every row the
            // same width.
            try {
                text = QString::fromStdString(grid.Get(c, r).ToText());
            } catch (const host::AutomationError&) {
            }
            cells.push_back(text);
        }
    std::vector<std::string> oids;
    oids.reserve(static_cast<size_t>(grid.Rows()));
    for (int r = 0; r < grid.Rows(); ++r) oids.push_back(grid.Oid(r));
    // The reset comes only after all fetching succeeded, so a failing filter or request leaves the
    // old contents in place.
    beginResetModel();
    oids_ = std::move(oids);
    headers_ = std::move(headers);
    cells_ = std::move(cells);
    endResetModel();
}

int TableValuesModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || headers_.empty()) return 0;
    // Rows follow from the flat vector: 30 cells over 3 fields give 10 rows; a table without
    // fields shows none.
    return static_cast<int>(cells_.size() / headers_.size());
}

int TableValuesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TableValuesModel::data(const QModelIndex& index, int role) const {
    // Tooltips repeat the cell text, so long values can be read without widening the column.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return cells_[static_cast<size_t>(index.row()) * headers_.size() +
                  static_cast<size_t>(index.column())];
}

QVariant TableValuesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical) return section + 1;
    return section < static_cast<int>(headers_.size()) ? headers_[static_cast<size_t>(section)]
                                                       : QVariant();
}

TableBrowser::TableBrowser(host::Database& db, QWidget* parent)
    : QDialog(parent),
      db_(db),
      model_(new TableValuesModel(this)),
      tableBox_(new QComboBox(this)),
      filter_(new QLineEdit(this)),
      view_(new QTableView(this)),
      status_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Tabellen ansehen"));
    resize(1100, 600);
    kmdta::ui::LimitToScreen(this);
    auto& tables = db_.GetTables();
    for (int i = 0; i < tables.Count(); ++i)
        tableBox_->addItem(QString::fromStdString(tables.Item(i)->Name()));
    filter_->setPlaceholderText(QStringLiteral("Filter, z. B. Mitglieder->Beitrag > 0"));
    auto* proxy = new QSortFilterProxyModel(this);
    proxy->setSourceModel(model_);
    view_->setModel(proxy);
    view_->setSortingEnabled(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAlternatingRowColors(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Tabelle:"), tableBox_);
    form->addRow(QStringLiteral("&Filter:"), filter_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setText(QStringLiteral("&Schließen"));
    // Return applies the filter; only this button (or Escape) closes the dialog.
    close->setAutoDefault(false);
    close->setDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(view_);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tableBox_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(filter_, &QLineEdit::returnPressed, this, [this] { Refresh(); });
    Refresh();
}

void TableBrowser::Refresh() {
    try {
        model_->Load(db_, tableBox_->currentText().toStdString(),
                     filter_->text().trimmed().toStdString());
        // The count comes from the model, not from the proxy, so it is the number of records the
        // filter let through.
        status_->setText(QStringLiteral("%1 Datensätze").arg(model_->rowCount()));
    } catch (const host::AutomationError& e) {
        // An AutomationError from any part of the load is reported as an invalid filter.
        status_->setText(QStringLiteral("Der Filter ist ungültig: ") +
                         QString::fromStdString(e.description()));
    }
}

}  // namespace hostapp
