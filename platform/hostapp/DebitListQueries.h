// The questions the window asks the database about the debit list (host::Query): the entries
// of a page by record number, and the order and sums of an area. Each statement is made of
// the fixed texts below alone; the area, the search text, the record numbers and the number of
// entries wanted are bound. They are written in the SQL that both engines of the host speak,
// so that the window shows the same list from a file and from a server.
#pragma once

#include <string>

namespace hostapp {

// The columns of kRowsSql.
enum class RowColumn {
    rcRecord,
    rcOid,
    rcPayer,
    rcIban,
    rcBic,
    rcAmount,  // ten-thousandths
    rcDueDate,
    rcSequence,
    rcFirstLine,
    rcSecondLine,
    rcMandate,
    rcSource,
    rcBank,
    rcMark,
    rcAccount,
    rcBankCode
};

// The entries whose record numbers ?1 lists as a text ("12,7,9"), in any order.
extern const std::string kRowsSql;

// The entries of an area are chosen by ?1 (1 refused, 0 waiting, NULL both) and a search text:
// those whose search key contains ?2 or ?3 (?2 NULL: every entry; ?3 NULL: ?2 alone).

// Record number, instrument (0 direct debit, 1 credit transfer, 2 DTAUS), amount in cents and
// whether refused (1) of the first ?4 entries of an area, ordered by the window's column
// `column` as the window shows it, entries of equal value in the order they were added. Texts
// are ordered from A to Z without regard to case and otherwise by their bytes (umlauts after Z).
std::string OrderSql(int column, bool descending);

// Whether refused (1), instrument and amount in cents of each entry of an area, in no order:
// the sums are added up by the caller (a pass without SQLite's sorter for a GROUP BY, which
// costs a million entries twice the time).
extern const std::string kSumsSql;

}  // namespace hostapp
