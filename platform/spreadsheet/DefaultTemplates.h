// The templates the program ships: the DTAUS list and the accompanying note, and the letter
// of the pre-notifications.
#pragma once

#include <string>
#include <vector>

namespace spreadsheet {

// File names of the shipped templates ("DTAUS0Liste.json", "DTAUS0Begleitzettel.json",
// "Vorabankuendigung.json").
std::vector<std::string> DefaultTemplateNames();
// The text of a shipped template; empty for an unknown name.
std::string DefaultTemplate(const std::string& fileName);
// Writes every shipped template into `folder` (which must exist), replacing older copies.
// AutomationError when a file cannot be written.
void WriteDefaultTemplates(const std::string& folder);

}  // namespace spreadsheet
