// The mail-merge file of the pre-notifications: one line per payer, in the form the host's
// CSV export writes (UTF-8, "," between fields, texts a spreadsheet would take for a formula
// kept as texts).
#pragma once

#include <string>
#include <vector>

#include "prenotify/Letters.h"
#include "prenotify/Payers.h"

namespace kmdta::prenotify {

inline constexpr const char* kMailMergeFile = "Serienbrief.csv";

// The file's text; `letters` holds the letter file of each payer, in the same order.
std::string MailMergeText(const Creditor& creditor, const std::vector<Payer>& payers,
                          const std::vector<std::string>& letters);

// Writes `sText` into the new file `sFile`. AutomationError when it cannot be written.
void WriteNewFile(const std::string& sFile, const std::string& sText);

}  // namespace kmdta::prenotify
