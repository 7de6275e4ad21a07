/*
 * Loads the payment library at run time with dlopen and forwards each wrapper call to it. Lib
 * keeps one Library in a function-local static and, on every call, compares its path with
 * PathInForce; when they differ it checks the file, loads it, binds the functions and only then
 * replaces the old library. Every wrapper passes its strings as c_str and can raise the loading
 * errors. SepaResultText turns a result code into text through kResults and appends the library's
 * own refusal words.
 */
#include "sepa/modDTA30.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "host/AutomationError.h"
#include "sepa/LibraryImage.h"

namespace kmdta::modDTA30 {
namespace {

constexpr const char* kSource = "modDTA30";
constexpr const char* kFileName = "libsevdta30.so";

struct Result {
    std::int32_t code;
    const char* text;
};

// A code not listed here, such as SEV_NO_GROUP, gets kUnknown from SepaResultText.
constexpr Result kResults[] = {
    {SEV_OK, ""},
    {SEV_NOT_INITIALISED, "DLL nicht initialisiert"},
    {SEV_NO_HANDLE, "Kein Filehandle"},
    {SEV_INVALID_HANDLE, "Ungültiges Filehandle"},
    {SEV_REC_IBAN, "Ungültige IBAN-Kontonummer"},
    {SEV_REC_BIC, "Ungültige BIC"},
    {SEV_REC_NAME, "Ungültiger Debitor-Name"},
    {SEV_REC_AMOUNT, "Ungültiger Betrag"},
    {SEV_REC_PURPOSE, "Ungültiger Verwendungszweck"},
    {SEV_REC_MANDATE, "Ungültige Mandats-ID"},
    {SEV_REC_ADDRESS, "Anschrift unvollständig: außerhalb des EWR sind Ort und Land nötig"},
    {SEV_REC_COUNTRY, "Land der Anschrift unbekannt"},
    {SEV_REC_NOT_SEPA, "IBAN außerhalb des SEPA-Raums"},
    {SEV_REC_BIC_REQUIRED, "BIC fehlt (außerhalb des EWR Pflicht)"},
    {SEV_REC_AMENDMENT, "Ungültige Mandatsänderung"},
    // Why sevSEPA_FileInit did not open a group.
    {SEV_INIT_TYPE, "Ungültige Zahlungsart"},
    {SEV_INIT_NAME, "Ungültiger Name des Auftraggebers"},
    {SEV_INIT_IBAN, "Ungültige IBAN des Auftraggebers"},
    {SEV_INIT_BIC, "Ungültige BIC des Auftraggebers"},
    {SEV_INIT_DATE, "Ungültiges Ausführungsdatum"},
    {SEV_INIT_SEQUENCE, "Ungültige Lastschriftfolge"},
    {SEV_INIT_CREDITOR_ID, "Ungültige Gläubiger-ID"},
    {SEV_INIT_REFERENCE, "Ungültige Referenz des Sammelauftrags"},
    {SEV_INIT_NOT_SEPA, "IBAN des Auftraggebers außerhalb des SEPA-Raums"},
    {SEV_INIT_BIC_REQUIRED, "BIC des Auftraggebers fehlt (außerhalb des EWR Pflicht)"},
};
constexpr const char* kUnknown = "unbekannter Fehler";

struct Functions {
    sevDTA_Init_t init;
    sevDTA_BLZSetPath_t blzSetPath;
    sevSEPA_CreateFile_t createFile;
    sevSEPA_FileInit_t fileInit;
    sevSEPA_SetProperty_t setProperty;
    sevSEPA_FileAddRec_t fileAddRec;
    sevSEPA_Handle_t fileEnd;
    sevSEPA_Handle_t closeFile;
    sevSEPA_ExportHTML_t exportHtml;
    sevDTA_Close_t close;
    sevSEPA_LastRefusal_t lastRefusal;  // nullptr: a library older than this function
};

// The loaded library; loaded again when the library path changes. It stays loaded until
// the process ends.
struct Library {
    std::string path;
    void* handle = nullptr;
    Functions f{};
};

// Raises error 453 naming the entry point when the symbol is absent, so a partly bound library is
// never used.
template <typename F>
void Bind(void* handle, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    if (!f)
        throw host::AutomationError(
            kEntryPointNotFound, kSource,
            std::string("Der DLL-Einsprungpunkt ") + name + " wurde nicht gefunden.");
}

Functions BindAll(void* handle) {
    Functions f{};
    Bind(handle, "sevDTA_Init", f.init);
    Bind(handle, "sevDTA_BLZSetPath", f.blzSetPath);
    Bind(handle, "sevSEPA_CreateFile", f.createFile);
    Bind(handle, "sevSEPA_FileInit", f.fileInit);
    Bind(handle, "sevSEPA_SetProperty", f.setProperty);
    Bind(handle, "sevSEPA_FileAddRec", f.fileAddRec);
    Bind(handle, "sevSEPA_FileEnd", f.fileEnd);
    Bind(handle, "sevSEPA_CloseFile", f.closeFile);
    Bind(handle, "sevSEPA_ExportHTML", f.exportHtml);
    Bind(handle, "sevDTA_Close", f.close);
    // Bound without Bind: an older library lacking this function still loads, with lastRefusal
    // left null.
    f.lastRefusal = reinterpret_cast<sevSEPA_LastRefusal_t>(dlsym(handle, "sevSEPA_LastRefusal"));
    return f;
}

// The library file beside the program; the program's folder does not change while it runs.
const std::string& DefaultPath() {
    // Computed on the first call only; readlink does not terminate the buffer, so its length n is
    // used, and a failed readlink falls back to the bare file name.
    static const std::string path = [] {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return std::string(kFileName);
        const std::filesystem::path exe(std::string(buf, static_cast<std::size_t>(n)));
        return (exe.parent_path() / kFileName).string();
    }();
    return path;
}

// KMDTA_PAYLIB when set (a test-only hook: test builds alone read it), else the library
// beside the program.
std::string_view PathInForce() {
#ifdef KMDTA_TEST_HOOKS
    // An empty variable counts as unset.
    if (const char* env = std::getenv("KMDTA_PAYLIB"); env && *env) return env;
#endif
    return DefaultPath();
}

Library& Loaded() {
    static Library lib;
    return lib;
}

// The functions of the library in force, loaded once for each library file (a call only
// compares the path with the one loaded).
const Functions& Lib() {
    Library& lib = Loaded();
    // The usual path: a loaded library whose path still matches is returned without touching the
    // file.
    if (lib.handle && lib.path == PathInForce()) return lib.f;
    // Copied into a string because PathInForce returns only a view.
    const std::string path(PathInForce());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw host::AutomationError(host::err::FileNotFound, kSource,
                                    "Datei nicht gefunden: " + path);
    // Checked before dlopen, since a library cut short would end the process with SIGBUS when
    // mapped rather than fail to load.
    if (!ImageIsWhole(path))
        throw host::AutomationError(
            kLoadFailed, kSource,
            "Fehler beim Laden der DLL " + path + ": die Datei ist unvollständig");
    // RTLD_NOW resolves all symbols at load time, so unresolved dependencies fail here with a
    // message instead of at a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw host::AutomationError(
            kLoadFailed, kSource,
            "Fehler beim Laden der DLL " + path + ": " + (why ? why : "dlopen"));
    }
    Functions f;
    // On a missing function the new handle is closed again and the previously loaded library stays
    // in place.
    try {
        f = BindAll(handle);
    } catch (...) {
        dlclose(handle);
        throw;
    }
    // The old library is closed only once the new one is fully bound.
    if (lib.handle) dlclose(lib.handle);
    lib = Library{path, handle, f};
    return lib.f;
}

}  // namespace

std::string LibraryPath() { return std::string(PathInForce()); }

// Each wrapper goes through Lib, so the first call loads the library and a changed path reloads
// it.
std::int32_t sevDTA_Init(const std::string& sInit) { return Lib().init(sInit.c_str()); }

std::int32_t sevDTA_BLZSetPath(const std::string& sFolder) {
    return Lib().blzSetPath(sFolder.c_str());
}

std::int32_t sevSEPA_CreateFile(const std::string& sFile, std::int32_t lFlags) {
    return Lib().createFile(sFile.c_str(), lFlags);
}

std::int32_t sevSEPA_FileInit(std::int32_t lHandle, const std::string& sType,
                              const std::string& sInitiatorName, const std::string& sHolder,
                              const std::string& sIBAN, const std::string& sBIC,
                              const std::string& sReference, const std::string& sDate,
                              std::int32_t lInstrument, std::int32_t lSequence,
                              const std::string& sCreditorId) {
    return Lib().fileInit(lHandle, sType.c_str(), sInitiatorName.c_str(), sHolder.c_str(),
                          sIBAN.c_str(), sBIC.c_str(), sReference.c_str(), sDate.c_str(),
                          lInstrument, lSequence, sCreditorId.c_str());
}

std::int32_t sevSEPA_SetProperty(const std::string& sName, const std::string& sValue) {
    return Lib().setProperty(sName.c_str(), sValue.c_str());
}

std::int32_t sevSEPA_FileAddRec(std::int32_t lHandle, const std::string& sEndToEndId,
                                const std::string& sAmount, const std::string& sName,
                                const std::string& sIBAN, const std::string& sBIC,
                                const std::string& sPurpose, const std::string& sMandateId,
                                const std::string& sMandateDate) {
    return Lib().fileAddRec(lHandle, sEndToEndId.c_str(), sAmount.c_str(), sName.c_str(),
                            sIBAN.c_str(), sBIC.c_str(), sPurpose.c_str(), sMandateId.c_str(),
                            sMandateDate.c_str());
}

std::int32_t sevSEPA_FileEnd(std::int32_t lHandle) { return Lib().fileEnd(lHandle); }

std::int32_t sevSEPA_CloseFile(std::int32_t lHandle) { return Lib().closeFile(lHandle); }

std::int32_t sevSEPA_ExportHTML(const std::string& sNoteFile) {
    return Lib().exportHtml(sNoteFile.c_str());
}

std::int32_t sevDTA_Close(std::int32_t lInitValue) { return Lib().close(lInitValue); }

std::string sevSEPA_LastRefusal() {
    // Only the library that made the refusal is asked; none is loaded for it.
    const Library& lib = Loaded();
    // Reads Loaded directly rather than Lib, so asking for a refusal never loads a library, and a
    // library of another path is not asked.
    if (!lib.handle || lib.path != PathInForce() || !lib.f.lastRefusal) return {};
    const char* text = lib.f.lastRefusal();
    return text ? text : "";
}

std::string SepaResultText(std::int32_t lCode) {
    // An accepted call returns empty without asking the library for refusal words.
    if (lCode == SEV_OK) return {};
    std::string sText = kUnknown;
    // The table is scanned to its end; a code found nowhere keeps kUnknown.
    for (const auto& r : kResults)
        if (r.code == lCode) sText = r.text;
    const std::string sDetail = sevSEPA_LastRefusal();
    // Code 302 with library words "x" gives "Ungültige BIC: x"; without words, the table text
    // alone.
    return sDetail.empty() ? sText : sText + ": " + sDetail;
}

}  // namespace kmdta::modDTA30
