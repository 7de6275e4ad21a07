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

// An entry marked "OK" went out in a file whose unit was committed; a run removes such
// entries from the list at its end. Called before every run and recovery, so that the
// entries of an interrupted run leave the list before anything else happens and are never
// sent again. False, after the error was shown, when they cannot be removed.
bool RemoveTransmittedEntries();

}  // namespace kmdta::modSepaLists
