// The records of the demo's tables and the entries waiting in the debit list.
#pragma once

#include "host/Host.h"

namespace kmdta::demo {

// Addresses, invoices, members and refunds with their debit-list entries: first and
// follow-up debits on two dates, foreign addresses, credit transfers, and a few entries the
// payment library refuses.
void AddSampleEntries(host::Database& db);
// `count` valid direct debits from as many invoices: two billing runs, one per date, each
// with first and follow-up debits.
void AddBulkEntries(host::Database& db, long count);

}  // namespace kmdta::demo
