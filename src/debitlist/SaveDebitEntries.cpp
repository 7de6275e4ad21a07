#include "debitlist/SaveDebitEntries.h"

#include "common/NotBuilt.h"

namespace kmdta::debitlist {
void SaveDebitEntries(host::ListView&, host::Collection&) { NotBuilt("SaveDebitEntries"); }
}  // namespace kmdta::debitlist
