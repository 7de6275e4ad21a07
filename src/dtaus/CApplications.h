// Obtains the spreadsheet application that prints the DTAUS list and accompanying note.
#pragma once

#include <string>

#include "host/Spreadsheet.h"

namespace kmdta {

class CApplications {
public:
    // The spreadsheet application ("Excel.Application"). On failure the error reporter's
    // replacement description names the application and the error is raised again with the
    // source "CApplications.ExcelApp".
    host::SpreadsheetPtr ExcelApp();

    // A running instance of psProgID, else a new one. When neither can be had the error
    // &H80046050 is raised with the source "CApplications.Application".
    host::SpreadsheetPtr GetApplication(const std::string& psProgID);
};

// The program identifier under which the spreadsheet engine is installed.
inline constexpr const char* kExcelProgID = "Excel.Application";

// Raised by GetApplication when no application object could be had.
inline constexpr std::int32_t kNoApplicationObject = static_cast<std::int32_t>(0x80046050u);

}  // namespace kmdta
