// The expressions of the collection step as a source table's setting gives them. Shared by
// the command line and the window, which both start the host's collection step.
#pragma once

#include <string>

#include "host/Host.h"
#include "hostdb/collect/Collect.h"

namespace hostapp {

// Fills `e` from the table setting of `table`; returns an error text (German) when the table
// has none or an incomplete one, else the empty text.
std::string ReadCollectExpressions(host::Database& db, const std::string& table,
                                   hostdb::collect::Expressions& e);

// Whether `table` has a table setting at all (the tables the window offers for collecting).
bool HasTableSetting(host::Database& db, const std::string& table);

}  // namespace hostapp
