// The pre-notifications: before a run, a letter to every payer of the waiting direct debits
// with the creditor identifier, the mandate reference, the amounts, the due dates the run will
// give them and the purposes; one PDF per payer, one with all letters for printing and a file
// for mail merge, in a folder of their own below "AddOns/KMDTA/Vorabankuendigungen".
#pragma once

#include <string>

namespace kmdta::modPrenotify {

// The database property with the pre-notification period in calendar days; empty: the default.
inline constexpr const char* kPeriodSetting = "KMSEPA_Vorabankuendigung";
inline constexpr int kDefaultPeriod = 14;
// Below the database folder.
inline constexpr const char* kPrenotifyFolder = "/AddOns/KMDTA/Vorabankuendigungen";
// A template of the user's own, used instead of the shipped one when it is there.
inline constexpr const char* kTemplateFolder = "/AddOns/KMDTA/Vorlagen";

// Returns the summary; empty, after a message, when nothing was written (no waiting direct
// debit, a setting or the creditor's data wrong, or a file that could not be written: then
// the files of this call are removed again).
std::string CreatePreNotifications();

}  // namespace kmdta::modPrenotify
