// A payment library for tests: forwards every call to the real library named by
// KMDTA_REAL_PAYLIB, except the one named by KMDTA_PAYLIB_FAULT, which fails:
//   "FileEnd"     sevSEPA_FileEnd writes nothing and answers "write failed" (5)
//   "ExportHTML"  sevSEPA_ExportHTML writes nothing and answers 5
// KMDTA_PAYLIB_FAULT_AFTER=n lets the next n calls of that function through.
#include <dlfcn.h>
#include <stdint.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kWriteFailed = 5;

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

template <typename F, typename... A>
int32_t Forward(const char* name, A... args) {
    auto f = reinterpret_cast<F>(Real(name));
    return f ? f(args...) : -1;
}

}  // namespace

#define API extern "C" __attribute__((visibility("default")))

API int32_t sevDTA_Init(const char* init) {
    return Forward<int32_t (*)(const char*)>("sevDTA_Init", init);
}
API int32_t sevDTA_BLZSetPath(const char* folder) {
    return Forward<int32_t (*)(const char*)>("sevDTA_BLZSetPath", folder);
}
API int32_t sevSEPA_CreateFile(const char* file, int32_t flags) {
    return Forward<int32_t (*)(const char*, int32_t)>("sevSEPA_CreateFile", file, flags);
}
API int32_t sevSEPA_FileInit(int32_t h, const char* type, const char* name, const char* holder,
                             const char* iban, const char* bic, const char* ref, const char* date,
                             int32_t instrument, int32_t sequence, const char* creditor) {
    using F = int32_t (*)(int32_t, const char*, const char*, const char*, const char*, const char*,
                          const char*, const char*, int32_t, int32_t, const char*);
    return Forward<F>("sevSEPA_FileInit", h, type, name, holder, iban, bic, ref, date, instrument,
                      sequence, creditor);
}
API int32_t sevSEPA_SetProperty(const char* name, const char* value) {
    return Forward<int32_t (*)(const char*, const char*)>("sevSEPA_SetProperty", name, value);
}
API int32_t sevSEPA_FileAddRec(int32_t h, const char* e2e, const char* amount, const char* name,
                               const char* iban, const char* bic, const char* purpose,
                               const char* mandate, const char* date) {
    using F = int32_t (*)(int32_t, const char*, const char*, const char*, const char*, const char*,
                          const char*, const char*, const char*);
    return Forward<F>("sevSEPA_FileAddRec", h, e2e, amount, name, iban, bic, purpose, mandate,
                      date);
}
API int32_t sevSEPA_FileEnd(int32_t h) {
    if (Fails("FileEnd")) return kWriteFailed;
    return Forward<int32_t (*)(int32_t)>("sevSEPA_FileEnd", h);
}
API int32_t sevSEPA_CloseFile(int32_t h) {
    return Forward<int32_t (*)(int32_t)>("sevSEPA_CloseFile", h);
}
API int32_t sevSEPA_ExportHTML(const char* file) {
    if (Fails("ExportHTML")) return kWriteFailed;
    return Forward<int32_t (*)(const char*)>("sevSEPA_ExportHTML", file);
}
API int32_t sevDTA_Close(int32_t init) {
    return Forward<int32_t (*)(int32_t)>("sevDTA_Close", init);
}
