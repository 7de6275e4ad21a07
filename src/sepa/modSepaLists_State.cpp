// The small helpers the procedures of modSepaLists share: messages, the log, the
// instrument's words and filter, the base folder.
#include <exception>
#include <memory>
#include <stdexcept>

#include "common/CAddonError.h"
#include "common/CFiles.h"
#include "common/Globals.h"
#include "host/UserInteraction.h"
#include "sepa/modSepaLists_Internal.h"

namespace kmdta::modSepaLists {

// Must be called inside a catch handler: the bare throw rethrows the exception being handled so
// that it can be reported. The procedure name gets the prefix "modSepaLists.", and a handler made
// here stands in when gErr is not set; an exception not derived from std::exception is shown as
// "unbekannter Fehler".
void ShowError(std::string_view psProcedure) {
    const std::string sProcedure = "modSepaLists." + std::string(psProcedure);
    CAddonError local;
    CAddonError& err = gErr ? *gErr : local;
    try {
        throw;
    } catch (const std::exception& e) {
        err.ShowErrText(sProcedure, e);
    } catch (...) {
        err.ShowErrText(sProcedure, std::runtime_error("unbekannter Fehler"));
    }
}

// Like ShowError, only valid inside a catch handler. True only for a host::AutomationError whose
// number is host::err::Storage; any other exception gives false.
bool IsStorageError() {
    try {
        throw;
    } catch (const host::AutomationError& e) {
        return e.number() == host::err::Storage;
    } catch (...) {
        return false;
    }
}

int Msg(const std::string& text, int flags) { return host::UI().MsgBox(text, flags, gAddonName); }

// Writes nothing unless logging is enabled; gFiles is made on first use, so Log works even before
// a run has set it. Each text starts on a new line because kCrLf comes first.
void Log(const std::string& text) {
    if (!gLogEnabled) return;
    if (!gFiles) gFiles = std::make_unique<CFiles>();
    gFiles->WriteLog(kCrLf + text);
}

std::string ZahlInstKz(Instrument eZahlInst) { return host::debits::CodeOf(eZahlInst); }

std::string InstrumentWord(Instrument eZahlInst) { return host::debits::DefOf(eZahlInst).word; }

// A fresh request is parsed on each call from the condition for this table and instrument.
host::RequestPtr InstrumentFilter(const std::string& sTable, Instrument eZahlInst) {
    return gDB->GetParser().CreateRequest(host::debits::InstrumentCondition(sTable, eZahlInst));
}

std::string BaseFolder() {
    CFiles files;
    return files.GetFilePath(gDB->DatabaseFileName());
}

}  // namespace kmdta::modSepaLists
