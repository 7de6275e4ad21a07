// What a DTAUS file can carry: direct debits in euros (the code "EUR" in any case) with an 8-digit
// bank code, an account number of 1 to 10 digits and an amount of whole cents above zero. The check
// runs over the whole list before a run writes, deletes or moves anything.
#pragma once

#include <string>
#include <string_view>

#include "host/Host.h"

namespace kmdta::dtaus {

// Is the currency code that of the euro ("EUR", in any case)?
bool IsEuro(std::string_view sWaehrung);

// The message naming how many entries of the list a DTAUS file cannot carry (an entry in
// another currency among them), and why; empty when it can carry all. Walks the table from its
// first record without host events.
std::string EntriesDtausCannotCarry(host::Table& tblLs);

// Shows that message (exclamation, titled with the add-on's name) and returns false when
// there is one; true when every entry can be written.
bool CheckEntriesForDtaus(host::Table& tblLs);

}  // namespace kmdta::dtaus
