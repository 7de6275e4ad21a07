// A whole host database copied into a new one: how an office moves its database from a file
// onto a server and back. Everything keeps its ids (tables, indexes, properties, named
// values, and each record its rid and object id), so that a copy of the copy is the same
// database as the first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hostdb {

struct CopiedTable {
    std::string name;
    std::int64_t records = 0;
};

// What a copy carried over.
struct CopyReport {
    std::vector<CopiedTable> tables;  // in the order of the catalogue
    std::int64_t properties = 0;      // of the database, the tables and the users
    std::int64_t namedValues = 0;
    std::int64_t companyData = 0;
    std::int64_t journalEntries = 0;
};

// Copies the host database `source` into `target`, in one transaction on the target:
// afterwards the target holds all of it or, after an error, nothing. A file target must not
// exist (it is made here and removed again when the copy fails); a server database must
// exist and must not be a host database yet. Raises host::AutomationError:
// err::InvalidArgument for a refused target, err::Storage for a source that is no host
// database and for a failed copy. `report` is filled only when the copy succeeded.
void CopyDatabase(const std::string& source, const std::string& target, CopyReport& report);

}  // namespace hostdb
