// The host's debit list (KMDTA_Lastschriften) as the window shows it, in two areas: the entries
// waiting for the next run, and the entries the bank's checks refused, with the reason from
// BANK. Neither area holds the list: the database chooses, orders and sums the entries of an
// area (search and sort are questions to it, the search text a bound value), and an area keeps
// only record numbers in its order, a few megabytes for a million entries. An area first asks
// for its count and sums (one pass for both areas, without an order) and the record numbers of
// its first page; the whole order is read when a row beyond that page is wanted. The values of
// an entry are read when a view shows it, a page of entries at a time, and the last pages read
// are kept. So opening a list of a million entries costs two passes over it and no full sort.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/DebitList.h"
#include "host/Host.h"

namespace hostapp {

struct DebitEntry;
class DebitAreaFilter;

inline constexpr const char* kDebitListTable = host::debits::kList;

// One entry of the list as the window shows it.
struct DebitRow {
    std::string oid;
    std::string account, bankCode;  // DTAUS entries: KTO_NR and BLZ
    std::string payer, iban, bic, purpose, mandate, sequence, source, reason, instrument;
    std::string ibanShown;  // the IBAN in groups of four
    std::string dueDateText;
    std::int64_t cents = 0;
    std::string amountText;
    bool refused = false;  // a SEPA entry with a refusal text in BANK
};

// The payment instrument of an entry by its mark: "L" direct debit, "G" credit transfer,
// an entry without mark and without IBAN is a DTAUS entry.
enum class Instrument { Debit, Transfer, Dtaus };
Instrument InstrumentOf(const DebitRow& row);

// Count and sum of the entries of an area, by instrument.
struct DebitSums {
    struct Sum {
        long count = 0;
        std::int64_t cents = 0;
    };
    std::array<Sum, 3> byInstrument{};  // indexed by Instrument
    void Add(Instrument instrument, std::int64_t cents);
    long Count() const;
};

// The list: what both areas share. It reads entries and orders for them.
class DebitListModel : public QObject {
    Q_OBJECT
public:
    enum Column {
        colPayer,
        colIban,
        colBic,
        colAmount,
        colDueDate,
        colSequence,
        colPurpose,
        colMandate,
        colSource,
        colInstrument,
        colReason,
        colCount
    };
    static constexpr int RefusedRole = Qt::UserRole + 2;
    static constexpr int OidRole = Qt::UserRole + 3;  // the entry's object id

    explicit DebitListModel(QObject* parent = nullptr);
    ~DebitListModel() override;

    // Reads the list of `db` again in both areas; an error of the host is raised as
    // AutomationError.
    void Reload(host::Database& db);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const;

    // Stores a changed entry (the window saves it through the add-on); false with the reason,
    // or with an empty reason when the add-on has shown it.
    std::function<bool(const DebitEntry&, QString& error)> storeEntry;

    // ---- for the areas ----
    // The record numbers of the entries of one area that match `search` (lower case; empty:
    // all), ordered by `column`, and their sums. `search` is looked for in the payer, the
    // purpose, the account, the IBAN without blanks and the amount as shown and without
    // thousands points; `compact` (the search without blanks, for IBANs) as well.
    struct Order {
        std::vector<std::int64_t> records;
        DebitSums sums;
    };
    // Both areas at once (one pass over the list) when `refused` is empty: waiting first. With
    // `limit` (>= 0) only the first `limit` entries of the order, and sums of those alone.
    std::array<Order, 2> ReadOrder(std::optional<bool> refused, const std::string& search,
                                   const std::string& compact, int column, Qt::SortOrder order,
                                   long limit = -1);
    // The sums of the entries of both areas that match `search`, in one pass: waiting first.
    std::array<DebitSums, 2> ReadSums(const std::string& search, const std::string& compact);
    // The entries with the record numbers `records`, in that order; an entry gone meanwhile
    // comes back empty.
    std::vector<DebitRow> ReadRows(const std::vector<std::int64_t>& records);
    // Corrects `row` in place: `value` for `column`, checked, then stored through storeEntry.
    bool Correct(const DebitRow& row, int column, const QVariant& value);
    static bool IsEditable(int column);
    bool Attached() const { return db_ != nullptr; }
    void AddArea(DebitAreaFilter* area) { areas_.push_back(area); }

signals:
    // After a correction was stored; the window reads the list again (after the edit is over).
    void EntryCorrected();
    // The host refused to store a correction; the entry keeps its old values.
    void CorrectionFailed(const QString& reason);

private:
    host::Query& Prepared(const std::string& sql);

    host::Database* db_ = nullptr;
    host::TablePtr table_;
    std::map<std::string, host::QueryPtr> queries_;  // by statement, prepared once per list
    std::vector<DebitAreaFilter*> areas_;
};

// One of the two areas: waiting (refused == false) or refused entries, narrowed to the entries
// that match the search text, if any, in the order of the column sorted by.
class DebitAreaFilter : public QAbstractTableModel {
    Q_OBJECT
public:
    DebitAreaFilter(DebitListModel& list, bool refused, QObject* parent = nullptr);

    // Shows only the entries whose payer, IBAN (with or without blanks), purpose or amount
    // contains `text` (case does not matter); an empty text shows the whole area.
    void SetSearch(const QString& text);
    // Reads the area again from the database (after the list changed): its sums and its first
    // page; with `sums`, takes the sums of both areas read for this area's question.
    void Refresh(const std::array<DebitSums, 2>* sums = nullptr);
    // Whether `other` asks the database the same question but for the other area.
    bool SameQuestion(const DebitAreaFilter& other) const;
    // The sums of both areas for this area's question; waiting first.
    std::array<DebitSums, 2> ReadBothSums() const;
    bool Refused() const { return refused_; }

    // The entry shown in row `row`.
    const DebitRow& Row(int row) const;
    const DebitSums& Sums() const { return order_.sums; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Sorting by a column asks the database for the area's new order: amounts and dates by
    // value, texts without regard to case, entries of the same value as they were added.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A refused entry is corrected in place: its payer, IBAN, BIC and mandate can be edited. The
    // value is checked, then the entry is stored through the list's storeEntry without its
    // refusal, so that the next run takes it again.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    // Reads the order again; the entries a view has selected or is on keep their place when
    // they are still shown.
    void Rearrange();
    // Reads the sums (unless given) and the first page of the order; with `alone` (the other
    // area is empty) the list is not narrowed to this area.
    void ReadStart(const DebitSums* sums, bool alone);
    DebitListModel::Order ReadOwn(long limit = -1) const;
    // Reads the whole order when only its first page was read; false when the database could
    // not be read. The number of rows stays what the sums said until the area is read again.
    bool Complete() const;

    DebitListModel& list_;
    bool refused_;
    std::string search_;         // lower case
    std::string searchCompact_;  // the same without blanks: for IBANs
    int sortColumn_ = DebitListModel::colPayer;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    // The record numbers of the first rows, of all rows once `complete_`; the sums of all rows.
    mutable DebitListModel::Order order_;
    mutable bool complete_ = true;
    int rows_ = 0;

    // The last pages of entries read, the oldest used first to go.
    static constexpr int kPageRows = 128;
    static constexpr size_t kPages = 24;
    struct Page {
        int first = -1;
        std::uint64_t used = 0;
        std::vector<DebitRow> rows;
    };
    mutable std::vector<Page> pages_;
    mutable std::uint64_t clock_ = 0;
};

// "Lastschriften: 3 über 120,00 €  ·  Überweisungen: ..." for the entries an area shows.
QString TotalsText(const DebitAreaFilter& area);

}  // namespace hostapp
