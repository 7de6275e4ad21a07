// The returns report: an HTML page like the accompanying note of a run, listing what was
// read, matched and done, and the lines that matched nothing.
#pragma once

#include <string>

#include "hostreturns/Returns.h"

namespace hostreturns {

std::string ReportHtml(const Result& result);

// Writes the report below the database's folder (AddOns/KMDTA/Ruecklastschriften) and
// returns its path; raises host::AutomationError when it cannot be written.
std::string WriteReport(const Result& result, const std::string& databaseFile);

// The German word for an outcome, as the report and the command show it.
const char* OutcomeText(Outcome outcome);

}  // namespace hostreturns
