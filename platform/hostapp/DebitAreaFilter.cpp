// One area of the debit list: its order from the database, its entries read a page at a time.
#include <QStringList>
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "DebitListModel.h"
#include "Display.h"
#include "common/BankIds.h"

namespace hostapp {
namespace {

// The "Art" column's word; a literal, so CellText's view of it stays valid. A value outside the
// enumerators gives the empty text.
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

// The text a column shows for an entry, without a copy.
std::string_view CellText(const DebitRow& row, int column) {
    // The views point into `row`, which data turns into a QString at once, before another Row call
    // can reuse its page. An entry without IBAN, as DTAUS entries are, shows its account and bank
    // code; the reason shows only for refused entries, since a DTAUS entry keeps its bank name in
    // that field.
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

}  // namespace

DebitAreaFilter::DebitAreaFilter(DebitListModel& list, bool refused, QObject* parent)
    : QAbstractTableModel(parent), list_(list), refused_(refused) {
    pages_.reserve(kPages);  // a row handed out stays where it is until its page is reused
    list_.AddArea(this);
}

// The compact search follows from the search and is not compared; when both areas match, Reload
// reads their sums in one pass.
bool DebitAreaFilter::SameQuestion(const DebitAreaFilter& other) const {
    return search_ == other.search_ && sortColumn_ == other.sortColumn_ &&
           sortOrder_ == other.sortOrder_;
}

std::array<DebitSums, 2> DebitAreaFilter::ReadBothSums() const {
    return list_.ReadSums(search_, searchCompact_);
}

DebitListModel::Order DebitAreaFilter::ReadOwn(long limit) const {
    auto orders =
        list_.ReadOrder(refused_, search_, searchCompact_, sortColumn_, sortOrder_, limit);
    return std::move(orders[refused_ ? 1 : 0]);
}

void DebitAreaFilter::ReadStart(const DebitSums* sums, bool alone) {
    // Given sums come from Reload's one pass; otherwise both areas' sums are read here and this
    // area's taken.
    const DebitSums own = sums ? *sums : ReadBothSums()[refused_ ? 1 : 0];
    rows_ = static_cast<int>(own.Count());
    // The first page; without the other area's entries the list need not be narrowed to
    // this one's, which spares working out each entry's area.
    auto first = rows_ == 0
                     ? std::array<DebitListModel::Order, 2>{}
                     : list_.ReadOrder(alone ? std::nullopt : std::optional<bool>(refused_),
                                       search_, searchCompact_, sortColumn_, sortOrder_, kPageRows);
    order_.records = std::move(first[refused_ ? 1 : 0].records);
    order_.sums = own;
    // Sums say 1000, the page brings 128: the rest waits for Complete. Sums say 50 but entries
    // were added meanwhile and the page brings 60: complete, and rows_ grows to 60 so every record
    // read has a row.
    complete_ = static_cast<int>(order_.records.size()) >= rows_;
    if (complete_) rows_ = static_cast<int>(order_.records.size());
}

bool DebitAreaFilter::Complete() const {
    if (complete_) return true;
    try {
        order_.records = ReadOwn().records;
    } catch (const std::exception&) {
        return false;
    }
    // Changed meanwhile by someone else: the rows stay as many as the view was told, those
    // beyond the list show empty until the area is read again.
    order_.records.resize(static_cast<size_t>(rows_), 0);
    complete_ = true;
    return true;
}

void DebitAreaFilter::Refresh(const std::array<DebitSums, 2>* sums) {
    beginResetModel();
    pages_.clear();
    try {
        // With sums for both areas, this area is alone when the other's count is 0, and its first
        // page is then read without narrowing.
        ReadStart(sums ? &(*sums)[refused_ ? 1 : 0] : nullptr,
                  sums && (*sums)[refused_ ? 0 : 1].Count() == 0);
    } catch (...) {
        // The area is emptied and the reset ended before the error goes on, so a view shows
        // nothing rather than stale rows.
        order_ = {};
        complete_ = true;
        rows_ = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

void DebitAreaFilter::Rearrange() {
    // Without a database nothing is read; the new search or sort takes effect at the next Reload.
    if (!list_.Attached()) return;
    emit layoutAboutToBeChanged();
    // The record of each row a view holds on to (current entry, selection).
    const QModelIndexList held = persistentIndexList();
    std::unordered_map<std::int64_t, int> newRow;
    std::vector<std::int64_t> heldRecords;
    heldRecords.reserve(static_cast<size_t>(held.size()));
    // A held row beyond the first page has no known record yet, so the whole order is read once;
    // if that fails, its record counts as 0 below.
    for (const QModelIndex& i : held)
        if (static_cast<size_t>(i.row()) >= order_.records.size()) Complete();
    for (const QModelIndex& i : held) {
        const auto row = static_cast<size_t>(i.row());
        const std::int64_t record = row < order_.records.size() ? order_.records[row] : 0;
        heldRecords.push_back(record);
        // Each held record starts at -1, not found; several held columns of one row share one
        // entry.
        newRow.emplace(record, -1);
    }
    pages_.clear();
    // Scans the new order only until every held record has its row, e.g. records 17 and 42 at rows
    // 3 and 900.
    const auto find = [&] {
        size_t found = 0;
        for (size_t r = 0; r < order_.records.size() && found < newRow.size(); ++r)
            if (auto it = newRow.find(order_.records[r]); it != newRow.end()) {
                it->second = static_cast<int>(r);
                ++found;
            }
        return found == newRow.size();
    };
    try {
        ReadStart(nullptr, false);
        // An entry held that is not on the first page is looked for in the whole order.
        if (!find() && !complete_ && Complete()) find();
    } catch (...) {
        order_ = {};
        complete_ = true;
        rows_ = 0;
    }
    QModelIndexList moved;
    moved.reserve(held.size());
    for (qsizetype k = 0; k < held.size(); ++k) {
        // An entry that no longer matches the search gets an invalid index, so the view drops it
        // from its selection.
        const int row = newRow[heldRecords[static_cast<size_t>(k)]];
        moved.push_back(row < 0 ? QModelIndex() : index(row, held[k].column()));
    }
    changePersistentIndexList(held, moved);
    emit layoutChanged();
}

void DebitAreaFilter::SetSearch(const QString& text) {
    const std::string search = text.trimmed().toLower().toStdString();
    if (search == search_) return;
    search_ = search;
    searchCompact_ =
        QString::fromStdString(kmdta::bankids::Compact(search_)).toLower().toStdString();
    // Looked for once when the search has no blanks.
    if (searchCompact_ == search_) searchCompact_.clear();
    Rearrange();
}

void DebitAreaFilter::sort(int column, Qt::SortOrder order) {
    // A column outside the list, such as -1 when a view clears its sort, changes nothing, nor does
    // the sort already in use.
    if (column < 0 || column >= DebitListModel::colCount) return;
    if (column == sortColumn_ && order == sortOrder_) return;
    sortColumn_ = column;
    sortOrder_ = order;
    Rearrange();
}

const DebitRow& DebitAreaFilter::Row(int row) const {
    // Handed out for a row without a record, even after the whole order was read; a negative row
    // casts to a huge index and ends here too.
    static const DebitRow kNone;
    if (static_cast<size_t>(row) >= order_.records.size() &&
        (!Complete() || static_cast<size_t>(row) >= order_.records.size()))
        return kNone;
    // Row 300 lies in the page from 256, at position 44.
    const int first = row - row % kPageRows;
    ++clock_;
    for (Page& p : pages_)
        if (p.first == first) {
            p.used = clock_;
            return p.rows[static_cast<size_t>(row - first)];
        }
    Page* page = nullptr;
    if (pages_.size() < kPages) {
        page = &pages_.emplace_back();
    } else {
        // The least recently used page is reused; a reference Row returned into it earlier must
        // not be used after this.
        page = &*std::min_element(pages_.begin(), pages_.end(),
                                  [](const Page& a, const Page& b) { return a.used < b.used; });
    }
    const auto begin = order_.records.begin() + first;
    // The last page is cut at the end of the order: with 300 records the page from 256 holds 44.
    const auto end = order_.records.begin() +
                     std::min<std::ptrdiff_t>(first + kPageRows,
                                              static_cast<std::ptrdiff_t>(order_.records.size()));
    page->first = first;
    page->used = clock_;
    try {
        page->rows = list_.ReadRows(std::vector<std::int64_t>(begin, end));
    } catch (const std::exception&) {
        // The database could not be read just now: the rows show empty until read again.
        page->rows.assign(static_cast<size_t>(end - begin), DebitRow{});
        // A first of -1 keeps the failed page from being found, so the next access reads these
        // rows again.
        page->first = -1;
    }
    return page->rows[static_cast<size_t>(row - first)];
}

int DebitAreaFilter::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DebitAreaFilter::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : DebitListModel::colCount;
}

QVariant DebitAreaFilter::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == DebitListModel::colAmount
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    // Only these roles read the entry, so questions for other roles never reach the database.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::EditRole &&
        role != DebitListModel::RefusedRole && role != DebitListModel::OidRole)
        return {};
    const DebitRow& row = Row(index.row());
    if (role == DebitListModel::RefusedRole) return row.refused;
    if (role == DebitListModel::OidRole) return QString::fromStdString(row.oid);
    const std::string_view text = CellText(row, index.column());
    // EditRole gives the shown text, so an editor starts with the IBAN in groups; Correct strips
    // the blanks before checking.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant DebitAreaFilter::headerData(int section, Qt::Orientation orientation, int role) const {
    return list_.headerData(section, orientation, role);
}

Qt::ItemFlags DebitAreaFilter::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only refused entries in the refused area are editable, in the columns kEditable lists; an
    // entry that could not be read comes back not refused.
    if (index.isValid() && index.row() < rowCount() && refused_ &&
        DebitListModel::IsEditable(index.column()) && Row(index.row()).refused)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DebitAreaFilter::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // A copy: storing the correction may read the list again.
    const DebitRow row = Row(index.row());
    // No dataChanged is sent here; after a stored correction the list signals EntryCorrected and
    // the window reads the list again.
    return list_.Correct(row, index.column(), value);
}

QString TotalsText(const DebitAreaFilter& area) {
    constexpr std::array kWords = {"Lastschriften", "Überweisungen", "DTAUS-Lastschriften"};
    // The sums of the whole area, not only of the rows read so far; the words above follow
    // Instrument's order, which indexes them.
    const auto& sums = area.Sums().byInstrument;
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

}  // namespace hostapp
