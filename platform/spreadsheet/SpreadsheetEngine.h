// The spreadsheet engine: workbooks from templates (Template.h), printed to PDF files in a
// print folder or to a CUPS printer. The program installs it at start-up under the program
// identifier the add-on asks for.
#pragma once

#include <string>

#include "host/Host.h"
#include "host/Spreadsheet.h"

namespace spreadsheet {

struct EngineOptions {
    // Where every printout lands as a PDF file (created when missing).
    std::string printFolder;
    // A CUPS printer name; when set, printouts go to that printer instead of the folder.
    std::string printer;
};

// The name of the print folder beside the database, and the private setting that names a
// printer.
inline constexpr const char* kPrintFolderName = "Ausdrucke";
inline constexpr const char* kPrinterSetting = "KMDTA_Drucker";

// The options for a database: the folder "Ausdrucke" beside the database file, and the
// printer named by the private property "KMDTA_Drucker" of the current user (if any).
EngineOptions OptionsBesideDatabase(host::Database& db);

// Installs the engine under "Excel.Application" (or another program identifier).
void InstallSpreadsheetEngine(const EngineOptions& options,
                              const std::string& progId = "Excel.Application");

// A new engine instance (tests use it directly).
host::SpreadsheetPtr CreateEngine(const EngineOptions& options);

}  // namespace spreadsheet
