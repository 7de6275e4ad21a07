// Makes the debit list table match the host's list view.
#pragma once

#include "host/Host.h"

namespace kmdta::debitlist {
// The bank-name text of an entry stored without the "OK" mark it was given.
extern const char* const kMarkCleared;

void SaveDebitEntries(host::ListView& pLvw, host::Collection& pCol);
}  // namespace kmdta::debitlist
