/*
 * Keeps a process-wide map from program identifier to a pair of factories and hands out
 * spreadsheet applications from it. Registration changes the map under a mutex. The get and create
 * calls copy an entry out, call its running or create factory, and raise error 429 when that
 * yields nothing.
 */
#include "host/Spreadsheet.h"

#include <map>
#include <mutex>

#include "host/AutomationError.h"

namespace host {
namespace {

std::mutex gMutex;

std::map<std::string, SpreadsheetServer>& Servers() {
    static std::map<std::string, SpreadsheetServer> servers;
    return servers;
}

// Returns a copy, so the factory is called later with the mutex already released. An unknown
// identifier gives a server whose two functions are empty.
SpreadsheetServer Find(const std::string& progId) {
    std::lock_guard lock(gMutex);
    auto it = Servers().find(progId);
    return it == Servers().end() ? SpreadsheetServer{} : it->second;
}

[[noreturn]] void CannotCreate(const std::string& progId) {
    throw AutomationError(err::CannotCreateObject, "GetObject",
                          "Die Anwendung \"" + progId + "\" ist nicht verfügbar.");
}

[[noreturn]] void NotSupported(const char* method) {
    throw AutomationError(err::NotSupported, method,
                          "Das Objekt unterstützt diese Eigenschaft oder Methode nicht.");
}

}  // namespace

void Workbook::AddSheets(const std::string&) { NotSupported("Sheets.Add"); }
void Workbook::ExportAsFixedFormat(const std::string&) { NotSupported("ExportAsFixedFormat"); }

SpreadsheetServer RegisterSpreadsheetServer(const std::string& progId, SpreadsheetServer server) {
    std::lock_guard lock(gMutex);
    // operator[] inserts an empty entry for an unknown identifier, so old is empty then, and the
    // erase below leaves no entry behind.
    SpreadsheetServer old = Servers()[progId];
    if (server.create || server.running)
        Servers()[progId] = std::move(server);
    else
        Servers().erase(progId);
    return old;
}

SpreadsheetPtr GetSpreadsheetObject(const std::string& progId) {
    SpreadsheetServer s = Find(progId);
    SpreadsheetPtr app = s.running ? s.running() : nullptr;
    if (!app) CannotCreate(progId);
    return app;
}

SpreadsheetPtr CreateSpreadsheetObject(const std::string& progId) {
    SpreadsheetServer s = Find(progId);
    SpreadsheetPtr app = s.create ? s.create() : nullptr;
    if (!app) CannotCreate(progId);
    return app;
}

}  // namespace host
