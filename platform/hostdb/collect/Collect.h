// The collection step of the host: from the records of a source table to entries of the
// debit list KMDTA_Lastschriften, by the expressions of the table's setting. For every record
// that passes the filter the expressions are evaluated with that record current (and the
// records of linked tables positioned from it) and one entry is stored with all twenty fields
// of the list set. A payment already collected for the same execution date (its payment key,
// see PaymentKey, or its source record's duplicate-check key is in the list or the archive)
// is not collected again, whatever became of the source record's object id; a record whose
// expressions fail, or whose mandate may not be used (yet), is skipped with its reason. An
// execution date banks would not accept is moved to the next possible one. A debit under a
// mandate that ended with a return is skipped; a returned one collected again brings the
// bank's charges along as an entry of its own when the database says so (Returned.h). One call
// stores all its entries or none, and checks for duplicates inside the same write transaction, so
// two collections, or a collection beside a payment run, never both store one payment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"

namespace hostdb::collect {

// The expressions of a table setting, by what they give (the caller reads them from the
// setting line).
struct Expressions {
    std::string table;  // the source table
    std::string zahler, betrag, ersteZeile, zweitZeile;
    std::string iban, bic, mandat, beschreibung, art, typ, status, unterschrift, startdatum;
    std::string letzteVerwendung;  // "Table->Field": the mandate table and its last-use field
    std::string ausfuehrungsdatum;
};

// A table the expressions read besides the source table, and the field of the source
// table that holds the object id of the linked record.
struct Link {
    std::string table;
    std::string field;
};

struct Options {
    std::string filter;              // empty: every record
    std::optional<host::Date> date;  // replaces the execution-date expression
    bool transfers = false;          // credit transfers ("G") instead of direct debits ("L")
    std::vector<Link> links;
    bool returnedOnly = false;  // only records whose debit came back and is not collected again
    std::function<void(long done, long total)> progress;  // every few hundred records
};

struct Skipped {
    std::string oid;    // the source record
    std::string payer;  // as far as it could be evaluated, else empty
    std::string reason;
};

// A record not collected because its payment is there already: the entry that has it.
struct Duplicate {
    std::string oid;    // the source record
    std::string payer;  // as collected now
    std::string existingPayer;
    std::string existingAmount;  // "12,50"
    bool transmitted = false;    // in the archive; else waiting in the list
};

// A record whose execution date was moved to a day banks accept.
struct Moved {
    std::string oid;
    std::string payer;
    host::Date from, to;
};

inline constexpr std::size_t kDetailsKept = 1000;

struct Result {
    long collected = 0;
    long alreadyListed = 0;       // the payment was in the debit list
    long alreadyTransmitted = 0;  // the payment was in the archive
    long recollected = 0;         // of the collected: returned debits collected again
    long charges = 0;             // entries of their own for the bank's return charges
    long movedTotal = 0;          // records whose execution date was moved
    // The first kDetailsKept records counted in the two above, and of those moved: what a
    // person reads of them, kept in memory however many records a collection meets.
    std::vector<Duplicate> duplicates;
    std::vector<Moved> moved;
    std::vector<Skipped> skipped;
};

// Tables the expressions and the filter read that are neither the source table nor linked:
// their current record would be an accident, so Collect refuses them.
std::vector<std::string> UnlinkedTables(const Expressions& e, const Options& options);

// The duplicate-check key of a source record collected for an execution date.
std::string DupCheckKey(const std::string& oid, bool transfers, const host::Date& date);

// What identifies a payment to a person, stored in the field Zahlungsschluessel: the
// instrument, the mandate reference (a credit transfer has none: the payee's IBAN and name),
// the execution date asked for (before any move to a business day) and the two purpose
// lines. Letter case and blanks do not count, so a re-import that changes them does not
// make a new payment; two invoices of one person on one date are two payments.
struct PaymentFields {
    bool transfers = false;
    std::string mandat, iban, zahler, ersteZeile, zweitZeile;
    host::Date date;
};
std::string PaymentKey(const PaymentFields& p);
// The execution date a payment key was made for; none for a text that is no payment key.
std::optional<host::Date> PaymentKeyDate(std::string_view key);

// Whether a mandate status allows a direct debit: True, or one of the words of
// UsableStatusWords() (letter case and surrounding blanks ignored).
bool StatusAllowsDebit(const host::Variant& status);
const std::vector<std::string>& UsableStatusWords();

// Raises host::AutomationError (nothing stored) for an expression that does not compile, a
// table or link the database does not have, an unlinked table (above) or a failure while
// storing.
Result Collect(host::Database& db, const Expressions& e, const Options& options);

}  // namespace hostdb::collect
