// The tables, table settings, database properties and company data of the demo.
#pragma once

#include <string>

#include "host/Host.h"

namespace kmdta::demo {

// Source and mandate tables of the demo, besides the host's own debit list tables.
void CreateDemoTables(host::Application& app);
// One table setting line per source table (confirmation field and expression, last-use
// field), the add-on's database properties and the initiator's company data.
void WriteDemoSettings(host::Application& app);
// The bank-data folder DIR/Bankdaten from the newest Bundesbank file on this machine.
void WriteDemoBankData(const std::string& dir);

}  // namespace kmdta::demo
