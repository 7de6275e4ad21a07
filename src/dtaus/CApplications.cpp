/*
 * Gets the spreadsheet application for the printouts: ExcelApp asks GetApplication for
 * kExcelProgID, which tries a running instance before starting a new one. Failures set a
 * replacement description in gErr when it exists and leave as automation errors.
 */
#include "dtaus/CApplications.h"

#include "common/CAddonError.h"
#include "common/Globals.h"

namespace kmdta {

host::SpreadsheetPtr CApplications::ExcelApp() {
    try {
        return GetApplication(kExcelProgID);
    } catch (const std::exception& e) {
        if (gErr)
            gErr->DifferentDescription(std::string("\r\nAnwendung: Microsoft Excel") +
                                       "\r\nObjekttyp: " + kExcelProgID);
        // The source is replaced, so a failure inside GetApplication leaves here with the source
        // CApplications.ExcelApp.
        throw ToAutomationError(e, "CApplications.ExcelApp").WithSource("CApplications.ExcelApp");
    }
}

host::SpreadsheetPtr CApplications::GetApplication(const std::string& psProgID) {
    constexpr const char* kSource = "CApplications.Application";
    host::SpreadsheetPtr app;
    try {
        app = host::GetSpreadsheetObject(psProgID);
    } catch (const host::AutomationError& e) {
        // Only the error for a missing running instance goes on to starting a new one; any other
        // automation error is raised again.
        if (e.number() != host::err::CannotCreateObject) throw e.WithSource(kSource);
    } catch (const std::exception& e) {
        throw ToAutomationError(e, kSource).WithSource(kSource);
    }
    if (!app) {
        try {
            app = host::CreateSpreadsheetObject(psProgID);
        } catch (...) {
            // Errors suspended for this one call: no object is reported below.
        }
    }
    if (!app) {
        if (gErr) gErr->DifferentDescription("Objekttyp: " + psProgID);
        throw host::AutomationError(kNoApplicationObject, kSource,
                                    "Die Anwendung " + psProgID + " kann nicht gestartet werden.");
    }
    return app;
}

}  // namespace kmdta
