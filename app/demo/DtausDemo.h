// The DTAUS part of the demo: the DIRAD_Iradiri folders with the list and note templates,
// the creditor's base data for DTAUS files, and a few legacy entries with account number
// and bank code.
#pragma once

#include <string>

#include "host/Host.h"

namespace kmdta::demo {

// `dir` is the folder of the demo database. Raises host::AutomationError on failure.
void AddDtausDemo(host::Application& app, const std::string& dir);

}  // namespace kmdta::demo
