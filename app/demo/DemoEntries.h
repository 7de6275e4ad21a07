// The records of the demo's source tables, and the entries of the bulk demo.
#pragma once

#include "host/Host.h"

namespace kmdta::demo {

// Addresses, invoices, members and refunds, the sources of the collection step (kmdta
// collect): mandates used before and never used, foreign addresses, and a few records the
// collection step skips or the payment library refuses.
void AddSampleRecords(host::Database& db);
// `count` valid direct debits from as many invoices: two billing runs, one per date (each a
// day a debit submitted today can be due on), each with first and follow-up debits, CORE and,
// for one customer in ten, B2B.
void AddBulkEntries(host::Database& db, long count);

}  // namespace kmdta::demo
