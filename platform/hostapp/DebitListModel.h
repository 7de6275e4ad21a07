// The host's debit list as a table model: one row per record of KMDTA_Lastschriften, read in
// one bulk call, so that a list of a hundred thousand entries costs one vector and no widget
// per row. Two filter models on top of it give the window its two areas: the entries waiting
// for the next run, and the entries the bank's checks refused, with the reason from BANK.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <functional>
#include <string>
#include <vector>

#include "host/Host.h"

namespace hostapp {

struct DebitEntry;

inline constexpr const char* kDebitListTable = "KMDTA_Lastschriften";

// One entry of the list as the window shows it.
struct DebitRow {
    std::string oid;
    std::string account, bankCode;  // DTAUS entries: KTO_NR and BLZ
    std::string payer, iban, bic, purpose, mandate, sequence, source, reason, instrument;
    std::string ibanShown;  // the IBAN in groups of four
    // What the search box looks in, in lower case: payer, purpose, account, IBAN without
    // blanks, the amount as shown and without thousands points; lines apart.
    std::string searchKey;
    std::string dueDateText;
    double dueDateKey = 0;  // days, for sorting; 0 without date
    std::int64_t cents = 0;
    std::string amountText;
    bool refused = false;  // a SEPA entry with a refusal text in BANK
};

// The payment instrument of an entry by its mark: "L" direct debit, "G" credit transfer,
// an entry without mark is a DTAUS entry.
enum class Instrument { Debit, Transfer, Dtaus };
Instrument InstrumentOf(const DebitRow& row);

class DebitListModel : public QAbstractTableModel {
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

    explicit DebitListModel(QObject* parent = nullptr);

    // Reads the list of `db` again; an error of the host is raised as AutomationError.
    void Reload(host::Database& db);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // A refused entry is corrected in place: its payer, IBAN, BIC and mandate can be edited. The
    // value is checked, then the entry is stored through `storeEntry` without its refusal, so
    // that the next run takes it again.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    const std::vector<DebitRow>& Rows() const { return rows_; }
    // Whether entry `a` sorts before entry `b` by `column`: amounts and dates by value, texts
    // without regard to case.
    bool Less(int a, int b, int column) const;

    // Stores a changed entry (the window saves it through the add-on); false with the reason,
    // or with an empty reason when the add-on has shown it.
    std::function<bool(const DebitEntry&, QString& error)> storeEntry;

signals:
    // After a correction was stored; the window reads the list again (after the edit is over).
    void EntryCorrected();
    // The host refused to store a correction; the entry keeps its old values.
    void CorrectionFailed(const QString& reason);

private:
    std::vector<DebitRow> rows_;
    host::Database* db_ = nullptr;
};

// One of the two areas: waiting (refused == false) or refused entries, narrowed to the entries
// that match the search text, if any.
class DebitAreaFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    DebitAreaFilter(bool refused, QObject* parent = nullptr);

    // Shows only the entries whose payer, IBAN (with or without blanks), purpose or amount
    // contains `text` (case does not matter); an empty text shows the whole area.
    void SetSearch(const QString& text);
    bool Matches(const DebitRow& row) const;
    // The entries the area shows, in the list's order.
    std::vector<const DebitRow*> ShownRows() const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool refused_;
    std::string search_;         // lower case
    std::string searchCompact_;  // the same without blanks: for IBANs
};

// "Lastschriften: 3 = 120,00 €  ·  Überweisungen: ..." for the rows of one area.
QString TotalsText(const std::vector<DebitRow>& rows, bool refused);
// The same for the entries an area shows.
QString TotalsText(const DebitAreaFilter& area);

}  // namespace hostapp
