// Hands a finished PDF to a CUPS printer.
#pragma once

#include <string>

namespace spreadsheet {

// Submits `pdf` as one job to `printer`; AutomationError when CUPS refuses it.
void PrintToCups(const std::string& printer, const std::string& pdf, const std::string& title);

}  // namespace spreadsheet
