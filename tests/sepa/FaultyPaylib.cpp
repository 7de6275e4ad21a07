// A payment library for tests: forwards every call to the real library named by
// KMDTA_REAL_PAYLIB, except the one named by KMDTA_PAYLIB_FAULT, which fails:
//   "FileEnd"     sevSEPA_FileEnd writes nothing and answers "write failed" (5)
//   "ExportHTML"  sevSEPA_ExportHTML writes nothing and answers 5
// KMDTA_PAYLIB_FAULT_AFTER=n lets the next n calls of that function through.
// KMDTA_PAYLIB_PLANT=<function> plants, just before that call ("<function>+": just after
// it), a symbolic link to KMDTA_PAYLIB_PLANT_TARGET at each path of KMDTA_PAYLIB_PLANT_AT
// ("|" between paths; "<folder>/." stands for every hidden file in the folder and every file
// in its hidden folders), as someone
// with write access to the output folders could during a run.
// KMDTA_PAYLIB_LOG names a file that gets a line for every sevSEPA_SetProperty call
// ("name=value") and every sevSEPA_ExportHTML call ("ExportHTML"), so that a test can see
// which rows went into which note.
// The library's own header declares every function defined here, so a definition that
// no longer matches the library's interface does not compile (two C functions of one name).
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "paylib/sevDTA30.h"

namespace {

void* Real(const char* name) {
    static void* lib = dlopen(std::getenv("KMDTA_REAL_PAYLIB"), RTLD_NOW | RTLD_LOCAL);
    return lib ? dlsym(lib, name) : nullptr;
}

// Should this call of `function` fail? The count of calls still to let through lives in
// the environment, so that every test starts afresh with its own.
bool Fails(const char* function) {
    const char* fault = std::getenv("KMDTA_PAYLIB_FAULT");
    if (!fault || std::strcmp(fault, function) != 0) return false;
    const char* after = std::getenv("KMDTA_PAYLIB_FAULT_AFTER");
    const int left = after ? std::atoi(after) : 0;
    if (left <= 0) return true;
    setenv("KMDTA_PAYLIB_FAULT_AFTER", std::to_string(left - 1).c_str(), 1);
    return false;
}

void PlantAt(const std::string& path, const char* target) {
    ::unlink(path.c_str());
    (void)::symlink(target, path.c_str());
}

void Plant(const char* function, bool after) {
    const char* plant = std::getenv("KMDTA_PAYLIB_PLANT");
    const char* target = std::getenv("KMDTA_PAYLIB_PLANT_TARGET");
    const char* at = std::getenv("KMDTA_PAYLIB_PLANT_AT");
    if (!plant || !target || !at) return;
    if (std::string(plant) != std::string(function) + (after ? "+" : "")) return;
    std::string paths = at;
    for (size_t start = 0; start <= paths.size();) {
        size_t end = paths.find('|', start);
        if (end == std::string::npos) end = paths.size();
        const std::string path = paths.substr(start, end - start);
        start = end + 1;
        if (path.size() > 2 && path.ends_with("/.")) {
            const std::string folder = path.substr(0, path.size() - 2);
            if (DIR* dir = ::opendir(folder.c_str())) {
                while (const dirent* e = ::readdir(dir)) {
                    const std::string name = e->d_name;
                    if (name.size() <= 2 || name[0] != '.') continue;
                    if (e->d_type != DT_DIR) {
                        PlantAt(folder + "/" + name, target);
                        continue;
                    }
                    // A hidden folder: every file in it.
                    if (DIR* inner = ::opendir((folder + "/" + name).c_str())) {
                        while (const dirent* f = ::readdir(inner))
                            if (f->d_type != DT_DIR)
                                PlantAt(folder + "/" + name + "/" + f->d_name, target);
                        ::closedir(inner);
                    }
                }
                ::closedir(dir);
            }
        } else if (!path.empty()) {
            PlantAt(path, target);
        }
    }
}

void LogCall(const std::string& line) {
    if (const char* file = std::getenv("KMDTA_PAYLIB_LOG"))
        std::ofstream(file, std::ios::app) << line << "\n";
}

// Calls the real library's function of the same name and type.
#define FORWARD(function, ...)                                              \
    do {                                                                    \
        auto real = reinterpret_cast<decltype(&function)>(Real(#function)); \
        return real ? real(__VA_ARGS__) : -1;                               \
    } while (false)

}  // namespace

extern "C" {

int32_t sevDTA_Init(const char* init) { FORWARD(sevDTA_Init, init); }
int32_t sevDTA_BLZSetPath(const char* folder) { FORWARD(sevDTA_BLZSetPath, folder); }
int32_t sevSEPA_CreateFile(const char* file, int32_t flags) {
    FORWARD(sevSEPA_CreateFile, file, flags);
}
int32_t sevSEPA_FileInit(int32_t h, const char* type, const char* name, const char* holder,
                         const char* iban, const char* bic, const char* ref, const char* date,
                         int32_t instrument, int32_t sequence, const char* creditor) {
    FORWARD(sevSEPA_FileInit, h, type, name, holder, iban, bic, ref, date, instrument, sequence,
            creditor);
}
int32_t sevSEPA_SetProperty(const char* name, const char* value) {
    LogCall(std::string(name) + "=" + value);
    FORWARD(sevSEPA_SetProperty, name, value);
}
int32_t sevSEPA_FileAddRec(int32_t h, const char* e2e, const char* amount, const char* name,
                           const char* iban, const char* bic, const char* purpose,
                           const char* mandate, const char* date) {
    FORWARD(sevSEPA_FileAddRec, h, e2e, amount, name, iban, bic, purpose, mandate, date);
}
int32_t sevSEPA_FileEnd(int32_t h) {
    if (Fails("FileEnd")) return SEV_WRITE_FAILED;
    Plant("FileEnd", false);
    auto real = reinterpret_cast<decltype(&sevSEPA_FileEnd)>(Real("sevSEPA_FileEnd"));
    const int32_t rc = real ? real(h) : -1;
    Plant("FileEnd", true);
    return rc;
}
int32_t sevSEPA_CloseFile(int32_t h) { FORWARD(sevSEPA_CloseFile, h); }
int32_t sevSEPA_ExportHTML(const char* file) {
    LogCall("ExportHTML");
    if (Fails("ExportHTML")) return SEV_WRITE_FAILED;
    Plant("ExportHTML", false);
    auto real = reinterpret_cast<decltype(&sevSEPA_ExportHTML)>(Real("sevSEPA_ExportHTML"));
    const int32_t rc = real ? real(file) : -1;
    Plant("ExportHTML", true);
    return rc;
}
int32_t sevDTA_Close(int32_t init) { FORWARD(sevDTA_Close, init); }

}  // extern "C"
