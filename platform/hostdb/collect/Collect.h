// The collection step of the host: from the records of a source table to entries of the
// debit list KMDTA_Lastschriften, by the expressions of the table's setting. For every record
// that passes the filter the expressions are evaluated with that record current (and the
// records of linked tables positioned from it) and one entry is stored with all twenty fields
// of the list set. A record already collected for the same execution date (its duplicate-
// check key is in the list or the archive) is not collected again; a record whose
// expressions fail, or whose mandate may not be used, is skipped with its reason. One call
// stores all its entries or none.
#pragma once

#include <functional>
#include <optional>
#include <string>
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
    std::function<void(long done, long total)> progress;  // every few hundred records
};

struct Skipped {
    std::string oid;    // the source record
    std::string payer;  // as far as it could be evaluated, else empty
    std::string reason;
};

struct Result {
    long collected = 0;
    long alreadyListed = 0;       // the key was in the debit list
    long alreadyTransmitted = 0;  // the key was in the archive
    std::vector<Skipped> skipped;
};

// Tables the expressions and the filter read that are neither the source table nor linked:
// their current record would be an accident, so Collect refuses them.
std::vector<std::string> UnlinkedTables(const Expressions& e, const Options& options);

// The duplicate-check key of a source record collected for an execution date.
std::string DupCheckKey(const std::string& oid, bool transfers, const host::Date& date);

// Whether a mandate status allows a direct debit: True, or one of the words of
// UsableStatusWords() (letter case and surrounding blanks ignored).
bool StatusAllowsDebit(const host::Variant& status);
const std::vector<std::string>& UsableStatusWords();

// Raises host::AutomationError (nothing stored) for an expression that does not compile, a
// table or link the database does not have, an unlinked table (above) or a failure while
// storing.
Result Collect(host::Database& db, const Expressions& e, const Options& options);

}  // namespace hostdb::collect
