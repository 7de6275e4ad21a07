// The demo host database: what a small club that also sends invoices would have, with
// sample records in its source tables.
#pragma once

#include <string>

namespace kmdta::demo {

struct DemoOptions {
    std::string dir;    // created when missing; must not hold a demo.kdb yet
    long entries = -1;  // -1: the sample source records, no entries yet (kmdta collect
                        // takes them in); N >= 0: N valid direct-debit entries from invoices
};

// Creates DIR/demo.kdb with its tables, settings, company data, the bank-data folder
// DIR/Bankdaten and the source records (or the bulk entries). Returns the database file name;
// raises host::AutomationError on failure.
std::string CreateDemo(const DemoOptions& options);

}  // namespace kmdta::demo
