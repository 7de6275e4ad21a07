// The questions the window asks the database about the debit list (host::Query): the entries
// of a page by record number, and the order and sums of an area. Each statement is made of
// the fixed texts below alone; the area, the search text, the record numbers and the number of
// entries wanted are bound.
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

// The entries whose record numbers ?1 lists as a JSON array, in any order.
extern const std::string kRowsSql;

// The entries of an area are chosen by ?1 (1 refused, 0 waiting, NULL both) and a search text:
// those whose search key contains ?2 or ?3 (?2 NULL: every entry; ?3 NULL: ?2 alone).

// Record number, instrument (0 direct debit, 1 credit transfer, 2 DTAUS), amount in cents and
// whether refused (1) of the first ?4 entries of an area (?4 -1: all), ordered by the window's
// column `column` as the window shows it, entries of equal value in the order they were added.
std::string OrderSql(int column, bool descending);

// Whether refused (1), instrument and amount in cents of each entry of an area, in no order:
// the sums are added up by the caller (a pass without SQLite's sorter for a GROUP BY, which
// costs a million entries twice the time).
extern const std::string kSumsSql;

}  // namespace hostapp
