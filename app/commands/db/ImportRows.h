// Storing the rows of an imported CSV file in a table: the first record names the fields,
// every further record becomes a new record of the table.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "commands/db/Csv.h"
#include "host/Host.h"

namespace kmdta::app::db {

// Why a row could not be stored; what() names the line (and field) and the fault.
class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Appends the rows after the header to table, all in one transaction of db: all of them or,
// after an ImportError or a host error, none. source names the file in the messages.
// Returns the object ids of the new records.
std::vector<std::string> ImportRows(host::Database& db, host::Table& table,
                                    const std::vector<CsvRecord>& rows, const std::string& source);

}  // namespace kmdta::app::db
