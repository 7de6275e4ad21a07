// The host's standard tables: the debit list, its backup and its archive.
#pragma once

#include "hostdb/Core.h"

namespace hostdb {

void CreateStandardTables(Core& core);

}  // namespace hostdb
