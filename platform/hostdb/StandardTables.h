// The host's standard tables: the debit list, its backup and its archive.
#pragma once

#include "hostdb/Core.h"

namespace hostdb {

void CreateStandardTables(Core& core);
// True when the standard tables have every field and index of this version.
bool StandardTablesCurrent(const Catalogue& cat);
// Gives the standard tables of a database made by an earlier version the fields and indexes
// added since; true when it changed anything. Call it inside a transaction.
bool UpgradeStandardTables(Core& core);

}  // namespace hostdb
