#include "spreadsheet/CupsPrint.h"

#include <cups/cups.h>

#include "host/AutomationError.h"

namespace spreadsheet {

constexpr std::int32_t kPrintError = 1004;  // the application's own error

void PrintToCups(const std::string& printer, const std::string& pdf, const std::string& title) {
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), pdf.c_str(), title.c_str(), 0, nullptr);
    if (job <= 0) {
        const char* why = cupsLastErrorString();
        throw host::AutomationError(
            kPrintError, "PrintOut",
            "Der Druck auf \"" + printer + "\" ist fehlgeschlagen: " + (why ? why : "unbekannt"));
    }
}

}  // namespace spreadsheet
