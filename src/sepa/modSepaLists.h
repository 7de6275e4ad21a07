// The SEPA run: from the debit list to exchange files, notes and backup copies, and the
// way back from the backup.
#pragma once

#include <cstdint>
#include <string>

namespace kmdta::modSepaLists {

// Returns the summary text; empty when the run stopped early.
std::string CreateSepaFiles(std::int32_t& eZahlInst);
// Puts the entries of the last run of this instrument back into the list.
bool RecoverSepaEntries(std::int32_t& eZahlInst);

}  // namespace kmdta::modSepaLists
