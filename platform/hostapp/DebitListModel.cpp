#include "DebitListModel.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <string_view>

#include "DebitEntry.h"
#include "Display.h"
#include "common/BankIds.h"
#include "host/AutomationError.h"

namespace hostapp {
namespace {

// The fields read per entry, in the order Reload takes them apart.
constexpr std::array kFields = {"ZAHLER",
                                "IBAN",
                                "SWIFTBIC",
                                "BETRAG",
                                "Ausfuehrungsdatum",
                                "Lastschriftfolge",
                                "ERSTZEILE",
                                "ZWEITZEILE",
                                "Mandat",
                                "HerkunftsTabelle",
                                "BANK",
                                "ZahlungsinstrumenteKz",
                                "KTO_NR",
                                "BLZ"};

// Column headers, as the treasurer reads them.
constexpr std::array<const char*, DebitListModel::colCount> kHeaders = {
    "Zahler",           "IBAN / Konto", "BIC / BLZ", "Betrag", "Fällig am",          "Folge",
    "Verwendungszweck", "Mandat",       "Herkunft",  "Art",    "Grund der Ablehnung"};

std::string Text(const host::Variant& v) {
    try {
        return v.ToText();
    } catch (const host::AutomationError&) {
        return {};
    }
}

const char* InstrumentName(Instrument i) {
    switch (i) {
        case Instrument::Debit:
            return "Lastschrift";
        case Instrument::Transfer:
            return "Überweisung";
        case Instrument::Dtaus:
            return "DTAUS";
    }
    return "";
}

}  // namespace

Instrument InstrumentOf(const DebitRow& row) {
    if (row.instrument == "G" || row.instrument == "g") return Instrument::Transfer;
    if (row.instrument.empty() && row.iban.empty()) return Instrument::Dtaus;
    return Instrument::Debit;
}

namespace {
std::string SearchKey(const DebitRow& row) {
    QString amount = QString::fromStdString(row.amountText);
    const QString plain = QString(amount).remove(QLatin1Char('.'));
    return QStringList{QString::fromStdString(row.payer), QString::fromStdString(row.purpose),
                       QString::fromStdString(row.account),
                       QString::fromStdString(kmdta::bankids::Compact(row.iban)), amount, plain}
        .join(QLatin1Char('\n'))
        .toLower()
        .toStdString();
}
}  // namespace

DebitListModel::DebitListModel(QObject* parent) : QAbstractTableModel(parent) {}

void DebitListModel::Reload(host::Database& db) {
    auto table = db.GetTables().Item(kDebitListTable);
    std::vector<host::RequestPtr> requests;
    for (const char* field : kFields)
        requests.push_back(
            db.GetParser().CreateRequest(std::string(kDebitListTable) + "->" + field));
    const host::ValueGrid grid = table->GetValues(requests, -1, 0, nullptr);

    std::vector<DebitRow> rows;
    rows.reserve(static_cast<size_t>(grid.Rows()));
    for (int r = 0; r < grid.Rows(); ++r) {
        DebitRow row;
        row.oid = grid.Oid(r);
        row.payer = Text(grid.Get(0, r));
        row.iban = Text(grid.Get(1, r));
        row.bic = Text(grid.Get(2, r));
        row.ibanShown = GroupedIban(row.iban).toStdString();
        try {
            row.cents = grid.Get(3, r).ToCurrency().scaled / 100;
        } catch (const host::AutomationError&) {
            row.cents = 0;
        }
        row.amountText = Money(row.cents).toStdString();
        const host::Variant due = grid.Get(4, r);
        if (due.type() == host::Variant::Type::Date) {
            row.dueDateKey = due.ToDate().serial;
            row.dueDateText = due.ToDate().Format("dd.MM.yyyy");
        } else {
            row.dueDateText = Text(due);
        }
        row.sequence = Text(grid.Get(5, r));
        const std::string second = Text(grid.Get(7, r));
        row.purpose = Text(grid.Get(6, r)) + (second.empty() ? "" : " " + second);
        row.mandate = Text(grid.Get(8, r));
        row.source = Text(grid.Get(9, r));
        row.reason = Text(grid.Get(10, r));
        row.instrument = Text(grid.Get(11, r));
        // In a SEPA entry BANK holds nothing but the refusal; in a DTAUS entry the bank name,
        // and the account stands in KTO_NR and BLZ.
        row.refused = InstrumentOf(row) != Instrument::Dtaus && !row.reason.empty();
        if (InstrumentOf(row) == Instrument::Dtaus) {
            row.account = Text(grid.Get(12, r));
            row.bankCode = Text(grid.Get(13, r));
        }
        row.searchKey = SearchKey(row);
        rows.push_back(std::move(row));
    }
    beginResetModel();
    db_ = &db;
    rows_ = std::move(rows);
    endResetModel();
}

int DebitListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DebitListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colCount;
}

namespace {

// The text a column shows for an entry, without a copy.
std::string_view CellText(const DebitRow& row, int column) {
    switch (column) {
        case DebitListModel::colPayer:
            return row.payer;
        case DebitListModel::colIban:
            return row.iban.empty() ? row.account : row.ibanShown;
        case DebitListModel::colBic:
            return row.bic.empty() ? row.bankCode : row.bic;
        case DebitListModel::colAmount:
            return row.amountText;
        case DebitListModel::colDueDate:
            return row.dueDateText;
        case DebitListModel::colSequence:
            return row.sequence;
        case DebitListModel::colPurpose:
            return row.purpose;
        case DebitListModel::colMandate:
            return row.mandate;
        case DebitListModel::colSource:
            return row.source;
        case DebitListModel::colInstrument:
            return InstrumentName(InstrumentOf(row));
        case DebitListModel::colReason:
            return row.refused ? std::string_view(row.reason) : std::string_view();
        default:
            return {};
    }
}

// Texts in order without regard to the case of ASCII letters; the bytes of other letters
// in the order of their code points.
bool TextLess(std::string_view a, std::string_view b) {
    const auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

}  // namespace

QVariant DebitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const DebitRow& row = rows_[static_cast<size_t>(index.row())];
    if (role == RefusedRole) return row.refused;
    if (role == Qt::TextAlignmentRole && index.column() == colAmount)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole) return {};
    const std::string_view text = CellText(row, index.column());
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool DebitListModel::Less(int a, int b, int column) const {
    const DebitRow& x = rows_[static_cast<size_t>(a)];
    const DebitRow& y = rows_[static_cast<size_t>(b)];
    if (column == colAmount) return x.cents < y.cents;
    if (column == colDueDate) return x.dueDateKey < y.dueDateKey;
    return TextLess(CellText(x, column), CellText(y, column));
}

QVariant DebitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= colCount) return {};
    return QString::fromUtf8(kHeaders[static_cast<size_t>(section)]);
}

namespace {
// The columns a correction may change, and their fields.
struct Editable {
    int column;
    std::string DebitEntry::*member;
    std::string (*problem)(std::string_view);
};
const Editable kEditable[] = {
    {DebitListModel::colPayer, &DebitEntry::payer, RequiredProblem},
    {DebitListModel::colIban, &DebitEntry::iban, kmdta::bankids::IbanProblem},
    {DebitListModel::colBic, &DebitEntry::bic, kmdta::bankids::BicProblem},
    {DebitListModel::colMandate, &DebitEntry::mandate, RequiredProblem}};

const Editable* EditableColumn(int column) {
    for (const auto& e : kEditable)
        if (e.column == column) return &e;
    return nullptr;
}
}  // namespace

Qt::ItemFlags DebitListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.row() < static_cast<int>(rows_.size()) &&
        rows_[static_cast<size_t>(index.row())].refused && EditableColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DebitListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !db_ || !storeEntry || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const Editable* e = EditableColumn(index.column());
    const DebitRow& row = rows_[static_cast<size_t>(index.row())];
    std::string text = value.toString().trimmed().toStdString();
    // Account identifiers are stored without the blanks they are shown with.
    if (e->column == colIban || e->column == colBic) text = kmdta::bankids::Compact(text);
    QString error = QString::fromStdString(e->problem(text));
    if (error.isEmpty()) {
        try {
            DebitEntry entry = LoadEntry(*db_, row.oid);
            entry.*(e->member) = text;
            if (storeEntry(entry, error)) {
                emit EntryCorrected();
                return true;
            }
        } catch (const host::AutomationError& err) {
            error = QString::fromStdString(err.description());
        }
    }
    // An empty reason: the add-on has shown its message already.
    if (!error.isEmpty()) emit CorrectionFailed(error);
    return false;
}

DebitAreaFilter::DebitAreaFilter(bool refused, QObject* parent)
    : QSortFilterProxyModel(parent), refused_(refused) {}

bool DebitAreaFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Straight on the entries: a hundred thousand rows sort without a text made per comparison.
    return static_cast<const DebitListModel*>(sourceModel())
        ->Less(left.row(), right.row(), left.column());
}

bool DebitAreaFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid()) return false;
    const auto& rows = static_cast<const DebitListModel*>(sourceModel())->Rows();
    const DebitRow& row = rows[static_cast<size_t>(sourceRow)];
    return row.refused == refused_ && Matches(row);
}

void DebitAreaFilter::SetSearch(const QString& text) {
    const std::string search = text.trimmed().toLower().toStdString();
    if (search == search_) return;
    search_ = search;
    searchCompact_ = QString::fromStdString(kmdta::bankids::Compact(search_)).toLower().toStdString();
    invalidateFilter();
}

bool DebitAreaFilter::Matches(const DebitRow& row) const {
    if (search_.empty()) return true;
    return row.searchKey.find(search_) != std::string::npos ||
           (!searchCompact_.empty() && row.searchKey.find(searchCompact_) != std::string::npos);
}

std::vector<const DebitRow*> DebitAreaFilter::ShownRows() const {
    const auto& rows = static_cast<const DebitListModel*>(sourceModel())->Rows();
    std::vector<const DebitRow*> shown;
    shown.reserve(static_cast<size_t>(rowCount()));
    for (int r = 0; r < rowCount(); ++r)
        shown.push_back(&rows[static_cast<size_t>(mapToSource(index(r, 0)).row())]);
    return shown;
}

namespace {
struct Sum {
    long count = 0;
    std::int64_t cents = 0;
};
using Sums = std::array<Sum, 3>;

void AddTo(Sums& sums, const DebitRow& row) {
    auto& s = sums[static_cast<size_t>(InstrumentOf(row))];
    ++s.count;
    s.cents += row.cents;
}

QString SumsText(const Sums& sums) {
    constexpr std::array kWords = {"Lastschriften", "Überweisungen", "DTAUS-Lastschriften"};
    QStringList parts;
    for (size_t i = 0; i < sums.size(); ++i)
        if (sums[i].count)
            parts << QStringLiteral("%1: %2 über %3")
                         .arg(QString::fromUtf8(kWords[i]))
                         .arg(Count(sums[i].count))
                         .arg(Money(sums[i].cents));
    return parts.isEmpty() ? QStringLiteral("Keine Einträge")
                           : parts.join(QStringLiteral("   ·   "));
}
}  // namespace

QString TotalsText(const std::vector<DebitRow>& rows, bool refused) {
    Sums sums{};
    for (const auto& row : rows)
        if (row.refused == refused) AddTo(sums, row);
    return SumsText(sums);
}

QString TotalsText(const DebitAreaFilter& area) {
    const auto& rows = static_cast<const DebitListModel*>(area.sourceModel())->Rows();
    Sums sums{};
    for (int r = 0; r < area.rowCount(); ++r)
        AddTo(sums, rows[static_cast<size_t>(area.mapToSource(area.index(r, 0)).row())]);
    return SumsText(sums);
}

}  // namespace hostapp
