// Module state of modSepaLists and the small helpers its procedures share.
#include <exception>
#include <memory>
#include <stdexcept>

#include "common/CAddonError.h"
#include "common/CFiles.h"
#include "common/Globals.h"
#include "host/UserInteraction.h"
#include "sepa/modSepaLists_Internal.h"

namespace kmdta::modSepaLists {

host::TablePtr mtblLs;
host::TablePtr mtblSik;
host::TablePtr mtblArchiv;
host::ValueGrid arLs;
long mlLast = -1;
long mlCurrent = 0;
long mlFilesCreated = 0;
long mlEmptyFiles = 0;
bool mbOnlyOneFile = false;
std::string msXmlFile;
std::string msHtmFile;
std::string msSikFile;
long mlFileHandle = 0;
long mlDtaHandle = 0;

std::string msAbsenderName;
std::string msAbsenderKontoinhaber;
std::string msAbsenderIBAN;
std::string msAbsenderSWIFTBIC;
std::string msAbsenderGlaeubigerID;

std::vector<RowPlan> arPlan;
std::vector<ConfirmationTable> arConfirmations(1);

bool mbUnitBroken = false;
std::string msGroupRefusal;

namespace {
bool mbInTransaction = false;
}

void ShowError(std::string_view psProcedure) {
    const std::string sProcedure = "modSepaLists." + std::string(psProcedure);
    CAddonError local;
    CAddonError& err = gErr ? *gErr : local;
    try {
        throw;
    } catch (const host::AutomationError& e) {
        // A write the database refused leaves the open file's unit incomplete.
        if (e.number() == host::err::Storage && mbInTransaction) mbUnitBroken = true;
        err.ShowErrText(sProcedure, e);
    } catch (const std::exception& e) {
        err.ShowErrText(sProcedure, e);
    } catch (...) {
        err.ShowErrText(sProcedure, std::runtime_error("unbekannter Fehler"));
    }
}

int Msg(const std::string& text, int flags) { return host::UI().MsgBox(text, flags, gAddonName); }

void Log(const std::string& text) {
    if (!gLogEnabled) return;
    if (!gFiles) gFiles = std::make_unique<CFiles>();
    gFiles->WriteLog(kCrLf + text);
}

std::string ZahlInstKz(std::int32_t eZahlInst) {
    switch (eZahlInst) {
        case 0:
            return "L";
        case 1:
            return "G";
        default:
            return {};
    }
}

std::string InstrumentWord(std::int32_t eZahlInst) {
    return eZahlInst == 1 ? "Überweisungen" : "Lastschriften";
}

host::RequestPtr InstrumentFilter(const std::string& sTable, std::int32_t eZahlInst) {
    return gDB->GetParser().CreateRequest(sTable + "->ZahlungsinstrumenteKz = \"" +
                                          ZahlInstKz(eZahlInst) + "\"");
}

std::string BaseFolder() {
    CFiles files;
    return files.GetFilePath(gDB->DatabaseFileName());
}

std::string CommaToPoint(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

void BeginFileTransaction() {
    if (mbInTransaction) return;
    gDB->BeginTransaction();
    mbInTransaction = true;
}

// A failing commit has undone the transaction (host::Database::CommitTransaction).
void CommitFileTransaction() {
    if (!mbInTransaction) return;
    mbInTransaction = false;
    gDB->CommitTransaction();
}

bool InFileTransaction() { return mbInTransaction; }

void RollbackFileTransaction() {
    if (!mbInTransaction) return;
    mbInTransaction = false;
    gDB->RollbackTransaction();
}

}  // namespace kmdta::modSepaLists
