// Makes the debit list table match the host's list view.
#pragma once

#include "host/Host.h"

namespace kmdta::debitlist {
void SaveDebitEntries(host::ListView& pLvw, host::Collection& pCol);
}  // namespace kmdta::debitlist
