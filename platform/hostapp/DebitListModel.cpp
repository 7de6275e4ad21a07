/*
 * Runs the debit list's questions against the host database and turns their rows into what the
 * areas keep: record numbers with sums by instrument, and page rows formatted for display.
 * Statements are prepared once per database and kept by their text; Reload drops them when the
 * database changes or a read fails, then refreshes every registered area. Corrections go the other
 * way: a value is checked by its column's rule, written into the entry freshly loaded from the
 * database and handed to storeEntry, with the outcome reported by signal.
 */
#include "DebitListModel.h"

#include <limits>
#include <string_view>
#include <unordered_map>

#include "DebitEntry.h"
#include "DebitListQueries.h"
#include "Display.h"
#include "common/BankIds.h"
#include "host/AutomationError.h"

namespace hostapp {
namespace {

// Column headers, as the treasurer reads them.
constexpr std::array<const char*, DebitListModel::colCount> kHeaders = {
    "Zahler",           "IBAN / Konto", "BIC / BLZ", "Betrag", "Fällig am",          "Folge",
    "Verwendungszweck", "Mandat",       "Herkunft",  "Art",    "Grund der Ablehnung"};

// The kind column of a question: 1 credit transfer, 2 DTAUS; every other value counts as a direct
// debit.
Instrument InstrumentOfKind(std::int64_t kind) {
    return kind == 1 ? Instrument::Transfer : kind == 2 ? Instrument::Dtaus : Instrument::Debit;
}

// The bound values of an area's question (DebitListQueries.h): ?1 the area, ?2 and ?3 the search.
host::Variant AreaValue(std::optional<bool> refused) {
    // NULL asks for both areas at once.
    return refused ? host::Variant(*refused) : host::Variant(host::Null{});
}
host::Variant TextOrNull(const std::string& s) {
    // An empty text is bound as NULL, as the cleared compact search is.
    return s.empty() ? host::Variant(host::Null{}) : host::Variant(s);
}

// "1,2,3": the record numbers of a page as one bound value.
std::string CommaList(const std::vector<std::int64_t>& records) {
    // {3, 17, 42} gives "3,17,42"; no records give the empty text.
    std::string list;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) list += ',';
        list += std::to_string(records[i]);
    }
    return list;
}

// An entry from a row of the page statement (DebitListQueries.h, kRowColumns).
DebitRow RowOf(const host::Query& q) {
    using enum RowColumn;
    const auto text = [&q](RowColumn c) { return q.Text(static_cast<int>(c)); };
    DebitRow row;
    row.oid = text(rcOid);
    row.payer = text(rcPayer);
    row.iban = text(rcIban);
    row.bic = text(rcBic);
    row.ibanShown = GroupedIban(row.iban).toStdString();
    // Divided by 100 to cents, as LoadEntry does with the currency's scaled value.
    row.cents = q.Integer(static_cast<int>(rcAmount)) / 100;
    row.amountText = Money(row.cents).toStdString();
    // A null date leaves the text empty, and so does a serial the host cannot turn into a date.
    if (!q.IsNull(static_cast<int>(rcDueDate))) {
        try {
            row.dueDateText =
                host::Date::FromSerial(q.Value(static_cast<int>(rcDueDate)).ToDouble())
                    .Format("dd.MM.yyyy");
        } catch (const host::AutomationError&) {
            row.dueDateText.clear();
        }
    }
    row.sequence = text(rcSequence);
    const std::string second = text(rcSecondLine);
    // The second line is joined with one blank only when it has text.
    row.purpose = text(rcFirstLine) + (second.empty() ? "" : " " + second);
    row.mandate = text(rcMandate);
    row.source = text(rcSource);
    row.reason = text(rcBank);
    row.instrument = text(rcMark);
    // In a SEPA entry BANK holds nothing but the refusal; in a DTAUS entry the bank name,
    // and the account stands in KTO_NR and BLZ.
    row.refused = InstrumentOf(row) != Instrument::Dtaus && !row.reason.empty();
    if (InstrumentOf(row) == Instrument::Dtaus) {
        row.account = text(rcAccount);
        row.bankCode = text(rcBankCode);
    }
    return row;
}

// The columns a correction may change, and their fields.
struct Editable {
    int column;
    std::string DebitEntry::*member;
    std::string (*problem)(std::string_view);
};
// IsEditable and Correct both look columns up here; a check gives a non-empty reason for a value
// it rejects.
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

Instrument InstrumentOf(const DebitRow& row) {
    // Lower-case "g" counts as well; "L", any other mark, and a missing mark with an IBAN all
    // count as direct debit.
    if (row.instrument == "G" || row.instrument == "g") return Instrument::Transfer;
    if (row.instrument.empty() && row.iban.empty()) return Instrument::Dtaus;
    return Instrument::Debit;
}

void DebitSums::Add(Instrument instrument, std::int64_t cents) {
    // Instrument's value indexes the three sums: Debit 0, Transfer 1, Dtaus 2.
    auto& s = byInstrument[static_cast<size_t>(instrument)];
    ++s.count;
    s.cents += cents;
}

long DebitSums::Count() const {
    long n = 0;
    for (const auto& s : byInstrument) n += s.count;
    return n;
}

DebitListModel::DebitListModel(QObject* parent) : QObject(parent) {}
DebitListModel::~DebitListModel() = default;

void DebitListModel::Reload(host::Database& db) {
    // Statements and the table belong to one database, so a different one drops them before
    // anything is asked.
    if (&db != db_) {
        queries_.clear();
        table_.reset();
    }
    db_ = &db;
    try {
        if (!table_) table_ = db.GetTables().Item(kDebitListTable);
        if (areas_.size() == 2 && areas_[0]->SameQuestion(*areas_[1])) {
            // One pass over the list for the sums of both areas.
            const auto sums = areas_[0]->ReadBothSums();
            for (DebitAreaFilter* area : areas_) area->Refresh(&sums);
        } else {
            for (DebitAreaFilter* area : areas_) area->Refresh();
        }
    } catch (...) {
        // Without a list the areas show nothing rather than what they showed before.
        queries_.clear();
        table_.reset();
        db_ = nullptr;
        for (DebitAreaFilter* area : areas_) area->Refresh();
        throw;
    }
}

host::Query& DebitListModel::Prepared(const std::string& sql) {
    // The statement's text is the key: each sort column and direction has its own, prepared on
    // first use against the current table.
    auto& q = queries_[sql];
    if (!q) q = table_->Select(sql);
    return *q;
}

std::array<DebitListModel::Order, 2> DebitListModel::ReadOrder(std::optional<bool> refused,
                                                               const std::string& search,
                                                               const std::string& compact,
                                                               int column, Qt::SortOrder order,
                                                               long limit) {
    std::array<Order, 2> result;
    if (!table_) return result;
    host::Query& q = Prepared(OrderSql(column, order == Qt::DescendingOrder));
    q.Start({AreaValue(refused), TextOrNull(search), TextOrNull(compact),
             host::Variant(limit < 0 ? std::numeric_limits<long long>::max()
                                     : static_cast<long long>(limit))});
    while (q.Next()) {
        // Each result row is one entry: 0 its record, 1 its kind, 2 its amount, 3 its area; it
        // goes to its area's slot even when one area was asked for.
        Order& area = result[q.Integer(3) ? 1 : 0];
        area.records.push_back(q.Integer(0));
        area.sums.Add(InstrumentOfKind(q.Integer(1)), q.Integer(2));
    }
    return result;
}

std::array<DebitSums, 2> DebitListModel::ReadSums(const std::string& search,
                                                  const std::string& compact) {
    std::array<DebitSums, 2> result;
    if (!table_) return result;
    host::Query& q = Prepared(kSumsSql);
    // Each row is one entry with its area, kind and amount, summed here.
    q.Start({AreaValue(std::nullopt), TextOrNull(search), TextOrNull(compact)});
    while (q.Next()) result[q.Integer(0) ? 1 : 0].Add(InstrumentOfKind(q.Integer(1)), q.Integer(2));
    return result;
}

std::vector<DebitRow> DebitListModel::ReadRows(const std::vector<std::int64_t>& records) {
    // Every position starts as an empty row, so an entry gone meanwhile stays empty.
    std::vector<DebitRow> rows(records.size());
    if (!table_ || records.empty()) return rows;
    std::unordered_map<std::int64_t, size_t> at;
    // A record number asked twice keeps its first position only; the later one stays empty.
    for (size_t i = 0; i < records.size(); ++i) at.emplace(records[i], i);
    host::Query& q = Prepared(kRowsSql);
    q.Start({host::Variant(CommaList(records))});
    while (q.Next())
        if (auto it = at.find(q.Integer(static_cast<int>(RowColumn::rcRecord))); it != at.end())
            rows[it->second] = RowOf(q);
    return rows;
}

QVariant DebitListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1 down the side.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= colCount) return {};
    return QString::fromUtf8(kHeaders[static_cast<size_t>(section)]);
}

bool DebitListModel::IsEditable(int column) { return EditableColumn(column) != nullptr; }

bool DebitListModel::Correct(const DebitRow& row, int column, const QVariant& value) {
    const Editable* e = EditableColumn(column);
    // Nothing is stored without a database, a store callback, an editable column and a refused
    // row.
    if (!e || !db_ || !storeEntry || !row.refused) return false;
    std::string text = value.toString().trimmed().toStdString();
    // Account identifiers are stored without the blanks they are shown with.
    if (e->column == colIban || e->column == colBic) text = kmdta::bankids::Compact(text);
    QString error = QString::fromStdString(e->problem(text));
    if (error.isEmpty()) {
        try {
            // The entry is read fresh, so its other fields keep their stored values rather than
            // the shown forms in `row`.
            DebitEntry entry = LoadEntry(*db_, row.oid);
            entry.*(e->member) = text;
            if (storeEntry(entry, error)) {
                emit EntryCorrected();
                return true;
            }
        } catch (const host::AutomationError& err) {
            // A host error, such as a record gone meanwhile, becomes the reason shown.
            error = QString::fromStdString(err.description());
        }
    }
    // An empty reason: the add-on has shown its message already.
    if (!error.isEmpty()) emit CorrectionFailed(error);
    return false;
}

}  // namespace hostapp
