// Storing the rows of an imported CSV file in a table: the header record names the fields
// (letter case ignored, or mapped), every further record becomes a new record of the table,
// all of them or none.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Host.h"
#include "hostimport/Csv.h"

namespace hostimport {

// A header the table cannot take; what() names the line and what to do.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --map "Spalte=FELD,Spalte2=FELD2": column names (letter case ignored) to field names; an
// empty field name leaves the column out. False, with the reason, for a malformed text.
bool ParseColumnMap(const std::string& text, std::map<std::string, std::string>& out,
                    std::string& error);

struct ImportResult {
    std::vector<std::string> oids;     // the new records, when every row was stored
    std::vector<std::string> refused;  // "Zeile n: reason" per refused row; nothing stored
};

// Appends the rows after the header to `table` in one transaction of `app`'s database:
// committed when every row could be stored, rolled back otherwise (the refused rows are
// then in the result). Raises ImportError for a header naming no field, and the host's
// error when the database fails (nothing stored).
ImportResult ImportRows(host::Application& app, host::Table& table,
                        const std::vector<CsvRecord>& rows,
                        const std::map<std::string, std::string>& columnMap);

}  // namespace hostimport
