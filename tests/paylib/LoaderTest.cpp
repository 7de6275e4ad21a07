// The add-on's side: loading the library from the program's folder, error 53 when it is
// missing, and the texts of the record result codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "host/AutomationError.h"
#include "sepa/modDTA30.h"

namespace {

using namespace kmdta;

// Sets an environment variable for one test and restores it afterwards.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Loader, LoadsTheLibraryBesideTheProgram) {
    unsetenv("KMDTA_PAYLIB");
    const std::filesystem::path path = modDTA30::LibraryPath();
    EXPECT_EQ(path.filename(), "libsevdta30.so");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::int32_t init = modDTA30::sevDTA_Init("");
    EXPECT_GT(init, 0);
    EXPECT_EQ(modDTA30::sevSEPA_FileAddRec(0, "", "1", "Max", "", "", "", "", ""), 1);
    EXPECT_EQ(modDTA30::sevDTA_Close(init), 0);
    EXPECT_EQ(modDTA30::sevSEPA_FileAddRec(0, "", "1", "Max", "", "", "", "", ""), -1);
}

TEST(Loader, MissingLibraryRaisesError53) {
    EnvVar env("KMDTA_PAYLIB", "/nonexistent-folder-of-paylib/libsevdta30.so");
    try {
        modDTA30::sevDTA_Init("");
        FAIL() << "no error raised";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::FileNotFound);
        EXPECT_NE(e.description().find("/nonexistent-folder-of-paylib/libsevdta30.so"),
                  std::string::npos);
    }
}

// A file that is no library, and the real library cut off (a copy broken off halfway):
// the load error of the library start, never a crash of the program (SIGBUS).
TEST(Loader, FileThatIsNoWholeLibraryRaisesLoadError) {
    std::ifstream in(std::string(KMDTA_BINARY_DIR) + "/libsevdta30.so", std::ios::binary);
    const std::string library((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(library.size(), 8192u);
    const std::pair<const char*, std::string> kCases[] = {
        {"text", "no ELF"},
        {"ELF header only", library.substr(0, 64)},
        {"first page", library.substr(0, 4096)},
        {"first half", library.substr(0, library.size() / 2)},
        {"last byte missing", library.substr(0, library.size() - 1)},
    };
    for (const auto& [what, content] : kCases) {
        const std::string fake = std::string(KMDTA_BINARY_DIR) + "/paylib-broken.so";
        std::ofstream(fake, std::ios::binary | std::ios::trunc) << content;
        EnvVar env("KMDTA_PAYLIB", fake);
        try {
            modDTA30::sevDTA_Init("");
            ADD_FAILURE() << what << ": no error raised";
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), modDTA30::kLoadFailed) << what << ": " << e.description();
        }
        std::filesystem::remove(fake);
    }
}

TEST(Loader, ResultTexts) {
    const std::pair<std::int32_t, const char*> kTexts[] = {
        {0, ""},
        {-1, "DLL nicht initialisiert"},
        {1, "Kein Filehandle"},
        {2, "Ungültiges Filehandle"},
        {301, "Ungültige IBAN-Kontonummer"},
        {302, "Ungültige BIC"},
        {304, "Ungültiger Debitor-Name"},
        {306, "Ungültiger Betrag"},
        {308, "Ungültiger Verwendungszweck"},
        {309, "Ungültige Mandats-ID"},
        {311, "Anschrift unvollständig: außerhalb des EWR sind Ort und Land nötig"},
        {312, "Land der Anschrift unbekannt"},
        {208, "Ungültige Gläubiger-ID"},
        {305, "unbekannter Fehler"},
        {307, "unbekannter Fehler"},
        {310, "unbekannter Fehler"},
    };
    for (const auto& [code, text] : kTexts) EXPECT_EQ(modDTA30::SepaResultText(code), text) << code;
}

}  // namespace
