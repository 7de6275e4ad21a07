/*
 * Submits a PDF as one CUPS job and, when CUPS refuses it, throws an AutomationError with code
 * 1004 and a German reason. PrintToCups calls cupsPrintFile2 on the default connection, and a job
 * id of zero or less counts as a refusal. Reason then reads cupsLastError first, before
 * PrinterKnown makes further CUPS requests, and looks it up in the status table. A status outside
 * the table leads to a destination lookup, and failing that to the raw status in hex.
 */
#include "spreadsheet/CupsPrint.h"

#include <cups/cups.h>

#include <cstdio>

#include "host/AutomationError.h"

namespace spreadsheet {

constexpr std::int32_t kPrintError = 1004;  // the application's own error

namespace {

// Pairs an IPP status with the text shown for it; two statuses here share one text.
struct StatusText {
    ipp_status_t status;
    const char* text;
};

// Why CUPS refused the job, in German (its own texts are English or the system's errno).
constexpr StatusText kStatusTexts[] = {
    {IPP_STATUS_ERROR_NOT_FOUND, "der Drucker ist nicht vorhanden"},
    {IPP_STATUS_ERROR_NOT_POSSIBLE, "der Drucker kann den Auftrag nicht annehmen"},
    {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "der Drucker nimmt zurzeit keine Aufträge an"},
    {IPP_STATUS_ERROR_FORBIDDEN, "keine Berechtigung zum Drucken"},
    {IPP_STATUS_ERROR_NOT_AUTHORIZED, "keine Berechtigung zum Drucken"},
    {IPP_STATUS_ERROR_NOT_AUTHENTICATED, "Anmeldung am Druckdienst erforderlich"},
    {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "der Druckdienst (CUPS) ist nicht erreichbar"},
    {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, "der Drucker kann kein PDF drucken"},
    {IPP_STATUS_ERROR_BUSY, "der Drucker ist beschäftigt"},
};

// Fetches the destinations of the default server and frees them before returning; an empty list,
// or a name not in it, gives false.
bool PrinterKnown(const std::string& printer) {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const bool known = cupsGetDest(printer.c_str(), nullptr, n, dests) != nullptr;
    cupsFreeDests(n, dests);
    return known;
}

std::string Reason(const std::string& printer) {
    const ipp_status_t status = cupsLastError();
    for (const auto& s : kStatusTexts)
        if (s.status == status) return s.text;
    // Only a status outside the table reaches this point; a printer that is not listed gets this
    // text, which names both possible causes.
    if (!PrinterKnown(printer))
        return "der Drucker ist nicht vorhanden oder der Druckdienst ist "
               "nicht erreichbar";
    char code[16];
    // Four hex digits with leading zeros, so a status of 1280 prints as 0500; a longer value is
    // printed whole.
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(status));
    return std::string("Fehler des Druckdienstes (IPP-Status 0x") + code + ")";
}

}  // namespace

void PrintToCups(const std::string& printer, const std::string& pdf, const std::string& title) {
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), pdf.c_str(), title.c_str(), 0, nullptr);
    // The 0 and nullptr pass no job options, so the job uses the printer's defaults.
    if (job <= 0)
        throw host::AutomationError(
            kPrintError, "PrintOut",
            "Der Druck auf \"" + printer + "\" ist fehlgeschlagen: " + Reason(printer) + ".");
}

}  // namespace spreadsheet
