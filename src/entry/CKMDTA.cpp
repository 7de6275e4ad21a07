#include "entry/CKMDTA.h"

#include <exception>

#include "common/CAddonError.h"
#include "common/Globals.h"
#include "common/RunGuard.h"
#include "common/modTools.h"
#include "debitlist/SaveDebitEntries.h"
#include "dtaus/CInkasso.h"
#include "host/UserInteraction.h"
#include "prenotify/modPrenotify.h"
#include "sepa/modSepaLists.h"
#include "ui/ShowSettings.h"

namespace kmdta {
namespace {

// One error object for all entry objects: made with the first, released with the last, so
// that no entry object is left with a released gErr while another one is still in use.
int gInstances = 0;

// Every run and recovery starts here: one at a time, on a database that can be written, and
// after what an interrupted run left was finished, its transmitted entries out of the list.
bool BeginRun(RunGuard& guard) { return guard.Begin() && modSepaLists::RemoveTransmittedEntries(); }

CAddonError& Err() {
    if (!gErr) gErr = std::make_unique<CAddonError>();
    return *gErr;
}

}  // namespace

std::string VersionText(int major, int minor, int revision) {
    return "Version " + std::to_string(major) + "." + std::to_string(minor) + ".0." +
           std::to_string(revision);
}

CKMDTA::CKMDTA() {
    if (gInstances++ == 0 || !gErr) gErr = std::make_unique<CAddonError>();
}

CKMDTA::~CKMDTA() {
    if (--gInstances == 0) gErr.reset();
}

// The common set-up and the error handler of every method. `body` returns true when the
// method ended with a result (a non-empty text, True, or a method without result that ran to
// its end).
template <class Body>
void CKMDTA::Run(const char* psMethod, host::Application& oApp, Body&& body) {
    bool ok = false;
    try {
        gApp = &oApp;
        gDB = &oApp.GetDatabase();
        gVersion = VersionText(KMDTA_VERSION_MAJOR, KMDTA_VERSION_MINOR, KMDTA_VERSION_PATCH);
        gAddonName = modTools::ReadDatabaseSetting("KMDTA_Name", "");
        ok = body();
    } catch (const std::exception& e) {
        Err().ShowErrText(std::string("CKMDTA.") + psMethod, e);
        ok = false;
    } catch (...) {
        Err().ShowErrText(
            std::string("CKMDTA.") + psMethod,
            host::AutomationError(440, std::string("CKMDTA.") + psMethod, "Unbekannter Fehler"));
        ok = false;
    }
    mbLastCallFailed = !ok;
}

std::string CKMDTA::CreateSepaLists(host::Application& oApp, std::int32_t eZahlInst) {
    if (eZahlInst != 0 && eZahlInst != 1) {
        mbLastCallFailed = true;
        return {};
    }
    std::string result;
    Run("CreateSepaLists", oApp, [&] {
        RunGuard guard;
        if (!BeginRun(guard)) return false;
        result = modSepaLists::CreateSepaFiles(eZahlInst);
        return !result.empty();
    });
    return result;
}

bool CKMDTA::RecoverSepaLastEntries(host::Application& oApp, std::int32_t eZahlInst) {
    bool result = false;
    Run("RecoverSepaLastEntries", oApp, [&] {
        RunGuard guard;
        if (!BeginRun(guard)) return false;
        result = modSepaLists::RecoverSepaEntries(eZahlInst);
        return result;
    });
    return result;
}

void CKMDTA::SaveDebitEntries(host::Application& oApp, host::ListView& pLvw,
                              host::Collection& pCol) {
    const long shown = Err().ShownCount();
    Run("SaveDebitEntries", oApp, [&] {
        debitlist::SaveDebitEntries(pLvw, pCol);
        return Err().ShownCount() == shown;  // the worker showed no failure of its own
    });
}

void CKMDTA::CreateLists(host::Application& oApp) {
    const long shown = Err().ShownCount();
    Run("CreateLists", oApp, [&] {
        RunGuard guard;
        if (!BeginRun(guard)) return false;
        CInkasso inkasso;
        inkasso.Inkasso2();
        return inkasso.Completed() && Err().ShownCount() == shown;
    });
}

bool CKMDTA::RecoverLastEntries(host::Application& oApp) {
    bool result = false;
    Run("RecoverLastEntries", oApp, [&] {
        RunGuard guard;
        if (!BeginRun(guard)) return false;
        CInkasso inkasso;
        result = inkasso.Inkasso5();
        return result;
    });
    return result;
}

// Reads the list and writes files of its own only: no run lock, and the list stays as it is.
std::string CKMDTA::CreatePreNotifications(host::Application& oApp) {
    std::string result;
    Run("CreatePreNotifications", oApp, [&] {
        result = modPrenotify::CreatePreNotifications();
        return !result.empty();
    });
    return result;
}

void CKMDTA::Settings(host::Application& oApp) {
    const long shown = Err().ShownCount();
    Run("Settings", oApp, [&] {
        if (!gDB->HasDatabaseRights()) {
            host::UI().MsgBox(
                "Für diese Funktion muss die Datenbank mit Datenbank-Rechten geöffnet werden!",
                host::mb::Exclamation | host::mb::OKOnly, gAddonName);
            return false;
        }
        ui::ShowSettings();
        return Err().ShownCount() == shown;
    });
}

}  // namespace kmdta
