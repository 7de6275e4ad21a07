// Everything a host database holds, written out as text, so that two databases can be
// compared whatever engine keeps them: the catalogue, every host table's records in rid order
// with their object ids, the properties, the named values, the company data, the journal
// and the format row.
#pragma once

#include <string>

#include "hostdb/Sql.h"

namespace hostdb::test {

std::string DumpDatabase(Connection& conn);
// The same for a database file or a server address.
std::string DumpDatabase(const std::string& database);

}  // namespace hostdb::test
