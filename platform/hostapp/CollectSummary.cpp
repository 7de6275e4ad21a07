/*
 * Prepares the summary after a collection step. SkippedRows picks a numbering field with
 * NumberField, reads it for every record of the source table in one request and matches the
 * numbers by object id to the skipped records. CollectSummaryText builds the text with the counts.
 * SkippedModel shows the rows as three columns, and AddSkippedTable puts a view of it, with fixed
 * row heights, and a label with the current row's full reason into a QMessageBox above its
 * buttons.
 */
#include "CollectSummary.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableView>
#include <algorithm>
#include <unordered_map>

#include "Display.h"
#include "host/AutomationError.h"
#include "ui/ScreenFit.h"

namespace hostapp {
namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Each pattern is tried against all fields before the next one, so the first pattern wins over
// field order. Example: for {"KundenNr", "Mitgliedsnummer"} the result is "Mitgliedsnummer",
// although "KundenNr" comes first.
QString NumberField(const QStringList& fields) {
    // The most telling names first.
    static const QRegularExpression kPatterns[] = {
        QRegularExpression(QStringLiteral("^mitglied.*(nummer|nr)$"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("nummer$"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("(nr|no)$"), QRegularExpression::CaseInsensitiveOption),
    };
    for (const auto& pattern : kPatterns)
        for (const QString& field : fields)
            if (pattern.match(field).hasMatch()) return field;
    return {};
}

std::vector<SkippedRow> SkippedRows(host::Database& db, const std::string& table,
                                    const std::vector<hostdb::collect::Skipped>& skipped) {
    std::unordered_map<std::string, QString> numbers;
    try {
        auto source = db.GetTables().Item(table);
        QStringList fields;
        auto& f = source->GetFields();
        for (int i = 0; i < f.Count(); ++i) fields << Q(f.Item(i).Name());
        const QString field = NumberField(fields);
        // The read happens only when there is a field and something was skipped; it covers every
        // record of the table, not just the skipped ones.
        if (!field.isEmpty() && !skipped.empty()) {
            const auto grid = source->GetValues(
                {db.GetParser().CreateRequest(table + "->" + field.toStdString())}, -1, 0, nullptr);
            for (int r = 0; r < grid.Rows(); ++r) {
                // A value that cannot be read leaves only that record without a number; the loop
                // goes on.
                try {
                    numbers[grid.Oid(r)] = Q(grid.Get(0, r).ToText());
                } catch (const host::AutomationError&) {
                }
            }
        }
    } catch (const host::AutomationError&) {
        // Without numbers the payer and the reason still say which records they are.
    }
    std::vector<SkippedRow> rows;
    rows.reserve(skipped.size());
    // Rows keep the order of `skipped`; a record whose object id was not read gets an empty
    // number.
    for (const auto& s : skipped) {
        const auto number = numbers.find(s.oid);
        rows.push_back(
            {Q(s.payer), number == numbers.end() ? QString() : number->second, Q(s.reason)});
    }
    return rows;
}

QString CollectSummaryText(const hostdb::collect::Result& r, const QString& table, bool transfers) {
    QString text =
        QStringLiteral("Aus der Tabelle '%1' übernommen: %2 %3")
            .arg(table, Count(r.collected),
                 transfers ? QStringLiteral("Überweisungen") : QStringLiteral("Lastschriften"));
    // Only counts above zero get a line.
    if (r.alreadyListed)
        text += QStringLiteral("\nSchon in der Lastschriftliste: %1").arg(Count(r.alreadyListed));
    if (r.alreadyTransmitted)
        text += QStringLiteral("\nFür dieses Ausführungsdatum schon übertragen: %1")
                    .arg(Count(r.alreadyTransmitted));
    for (const auto& d : r.duplicates)
        text += QStringLiteral("\n  %1: schon %2 für '%3' über %4 EUR")
                    .arg(Q(d.payer.empty() ? d.oid : d.payer),
                         d.transmitted ? QStringLiteral("übertragen")
                                       : QStringLiteral("in der Lastschriftliste"),
                         Q(d.existingPayer), Q(d.existingAmount));
    // The duplicates listed one by one are subtracted. Example: 5 already listed plus 2
    // transmitted, with 4 duplicates listed, gives "… und 3 weitere".
    if (const auto more =
            r.alreadyListed + r.alreadyTransmitted - static_cast<long>(r.duplicates.size());
        more > 0)
        text += QStringLiteral("\n  … und %1 weitere").arg(Count(more));
    // Only the first moved date pair is shown, next to the total count of moved records.
    if (!r.moved.empty())
        text += QStringLiteral(
                    "\nAusführungsdatum auf den nächsten möglichen "
                    "Bankarbeitstag verschoben: %1 (%2 -> %3)")
                    .arg(Count(r.movedTotal), Q(r.moved.front().from.Format("dd.MM.yyyy")),
                         Q(r.moved.front().to.Format("dd.MM.yyyy")));
    if (!r.skipped.empty())
        text += QStringLiteral("\n\nÜbersprungen: %1 (die Liste unten nennt den Grund)")
                    .arg(Count(static_cast<std::int64_t>(r.skipped.size())));
    return text;
}

SkippedModel::SkippedModel(std::vector<SkippedRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)) {}

int SkippedModel::rowCount(const QModelIndex& parent) const {
    // The model is flat: a valid parent has no children, so views ask only for top-level rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SkippedModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colCount;
}

QVariant SkippedModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    // The tooltip returns the same text as the display, so a reason cut short in its cell can
    // still be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const SkippedRow& row = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
        case colPayer:
            return row.payer;
        case colNumber:
            return row.number;
        case colReason:
            return row.reason;
        default:
            return {};
    }
}

QVariant SkippedModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // The vertical header numbers the rows from 1.
    if (orientation == Qt::Vertical) return Count(section + 1);
    static const char* const kHeaders[] = {"Zahler", "Nummer", "Grund"};
    return section >= 0 && section < colCount ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

QTableView* AddSkippedTable(QMessageBox* box, std::vector<SkippedRow> rows) {
    // Nothing is added, and nullptr is returned, unless the box's layout is a QGridLayout and it
    // has a QDialogButtonBox.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    auto* buttons = box->findChild<QDialogButtonBox*>();
    if (!grid || !buttons) return nullptr;
    const QFontMetrics fm = box->fontMetrics();
    int longest = 0;  // the widest reason in one line
    // The reasons are measured here because the rows are moved into the model below.
    for (const SkippedRow& r : rows) longest = std::max(longest, fm.horizontalAdvance(r.reason));
    auto* view = new QTableView(box);
    view->setObjectName(QStringLiteral("tblSkipped"));
    view->setModel(new SkippedModel(std::move(rows), view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setStretchLastSection(true);
    const int payerWidth = fm.horizontalAdvance(QStringLiteral("M")) * 14;
    const int numberWidth = fm.horizontalAdvance(QStringLiteral("0")) * 10;
    view->setColumnWidth(SkippedModel::colPayer, payerWidth);
    view->setColumnWidth(SkippedModel::colNumber, numberWidth);
    // As wide as the text allows on a small screen.
    const QRect area = kmdta::ui::AvailableArea(box);
    // The table is 120 average characters wide, but no wider than the available area minus the
    // frame and an 80-pixel margin.
    const int width =
        std::min(fm.averageCharWidth() * 120, area.width() - kmdta::ui::kFrameWidth - 80);
    view->setMinimumWidth(width);
    // A long reason wraps onto as many lines as it needs (three at most, the rest is elided
    // and its tooltip holds it whole): every row as high, so that twenty thousand rows need
    // no measuring.
    const int reasonWidth = std::max(1, width - payerWidth - numberWidth - 24);
    // Twenty percent slack is added, then a ceiling division is done. Example: longest 900 px and
    // reasonWidth 400 give 1080, so (1080 + 399) / 400 = 3 lines; longest 300 gives 360, so 1 line
    // and no wrapping.
    const int lines = std::clamp((longest * 6 / 5 + reasonWidth - 1) / reasonWidth, 1, 3);
    view->setWordWrap(lines > 1);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(lines * fm.lineSpacing() + 6);
    // A dozen rows high at most.
    const int rowsShown = std::clamp(view->model()->rowCount(), 3, 12);
    view->setFixedHeight(std::min(view->verticalHeader()->defaultSectionSize() * rowsShown +
                                      view->horizontalHeader()->sizeHint().height() + 4,
                                  area.height() / 3));
    // The reason of the current row in full below, wrapped: readable on the smallest screen.
    auto* reason = new QLabel(box);
    reason->setObjectName(QStringLiteral("lblSkippedReason"));
    reason->setWordWrap(true);
    reason->setTextFormat(Qt::PlainText);
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reason->setMinimumHeight(2 * fm.lineSpacing());
    // The reason column of the current row is read whatever cell is current.
    const auto show = [view, reason](const QModelIndex& current) {
        const QModelIndex at = view->model()->index(current.row(), SkippedModel::colReason);
        reason->setText(at.isValid() ? QStringLiteral("Grund: ") + at.data().toString()
                                     : QString());
    };
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, reason, show);
    // Making the first row current fires currentRowChanged, so the label is filled before the box
    // is shown.
    if (view->model()->rowCount() > 0) view->setCurrentIndex(view->model()->index(0, 0));
    // Between the text and the buttons.
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The buttons move two rows down, and the table and label each span all columns in the row the
    // buttons left.
    grid->getItemPosition(grid->indexOf(buttons), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttons);
    grid->addWidget(view, row, 0, 1, grid->columnCount());
    grid->addWidget(reason, row + 1, 0, 1, grid->columnCount());
    grid->addWidget(buttons, row + 2, column, rowSpan, columnSpan);
    return view;
}

}  // namespace hostapp
