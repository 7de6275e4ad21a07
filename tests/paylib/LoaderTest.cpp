// The add-on's side: loading the library from the program's folder, error 53 when it is
// missing, and the texts the user reads when the library refuses something.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/AutomationError.h"
#include "sepa/modDTA30.h"
#include "support/Environment.h"
#include "support/ScratchFolder.h"

namespace {

using namespace kmdta;
using kmdta::test::ScopedEnv;

// With KMDTA_PAYLIB unset, the default path is used. The test runs one whole life cycle: start, a
// call answered by the library, close, then the same call again, now answered with -1 as before
// any start.
TEST(Loader, LoadsTheLibraryBesideTheProgram) {
    // Cleared so that a setting from outside the test cannot move LibraryPath away from the
    // default file checked below.
    unsetenv("KMDTA_PAYLIB");
    const std::filesystem::path path = modDTA30::LibraryPath();
    EXPECT_EQ(path.filename(), "libsevdta30.so");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // A positive value means the library started, and the same value is handed back to
    // sevDTA_Close.
    const std::int32_t init = modDTA30::sevDTA_Init("");
    EXPECT_GT(init, 0);
    // Handle 0 after a start reaches the library's own handle check and is answered with 1, which
    // shows the loaded functions are really called.
    EXPECT_EQ(modDTA30::sevSEPA_FileAddRec(0, "", "1", "Max", "", "", "", "", ""), 1);
    EXPECT_EQ(modDTA30::sevDTA_Close(init), 0);
    // After the close, the call gets -1, the code the call-order tests expect before any start, so
    // the close really ended the session.
    EXPECT_EQ(modDTA30::sevSEPA_FileAddRec(0, "", "1", "Max", "", "", "", "", ""), -1);
}

TEST(Loader, MissingLibraryRaisesError53) {
    // Points to a folder that cannot exist, so loading fails because the file is missing, not
    // because of what it holds.
    ScopedEnv env("KMDTA_PAYLIB", "/nonexistent-folder-of-paylib/libsevdta30.so");
    try {
        modDTA30::sevDTA_Init("");
        FAIL() << "no error raised";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::FileNotFound);
        // The description carries the path that was tried, so the user sees where the library was
        // looked for.
        EXPECT_NE(e.description().find("/nonexistent-folder-of-paylib/libsevdta30.so"),
                  std::string::npos);
    }
}

// A file that is no library, and the real library cut off (a copy broken off halfway):
// the load error of the library start, never a crash of the program (SIGBUS).
TEST(Loader, FileThatIsNoWholeLibraryRaisesLoadError) {
    std::ifstream in(std::string(KMDTA_BINARY_DIR) + "/libsevdta30.so", std::ios::binary);
    const std::string library((std::istreambuf_iterator<char>(in)), {});
    // More than two pages are needed so that the 4096-byte cut and the half cut are both shorter
    // than the whole file and differ from each other.
    ASSERT_GT(library.size(), 8192u);
    // Each case is either no ELF at all or a prefix of the real file, from 64 bytes up to all but
    // one byte, so none is a whole library.
    const std::pair<const char*, std::string> kCases[] = {
        {"text", "no ELF"},
        {"ELF header only", library.substr(0, 64)},
        {"first page", library.substr(0, 4096)},
        {"first half", library.substr(0, library.size() / 2)},
        {"last byte missing", library.substr(0, library.size() - 1)},
    };
    const kmdta::test::ScratchFolder dir("loader");
    // One path serves every case; opening it with trunc in each pass drops whatever the previous
    // content left.
    const std::string fake = dir / "paylib-broken.so";
    for (const auto& [what, content] : kCases) {
        std::ofstream(fake, std::ios::binary | std::ios::trunc) << content;
        // Set inside the loop so that each case starts the library from the file just written.
        ScopedEnv env("KMDTA_PAYLIB", fake);
        try {
            modDTA30::sevDTA_Init("");
            // ADD_FAILURE rather than FAIL, so one case that loads does not stop the remaining
            // cases.
            ADD_FAILURE() << what << ": no error raised";
        } catch (const host::AutomationError& e) {
            // A file that exists but cannot be loaded gets kLoadFailed, not the missing-file
            // number; the case name and description go into the message.
            EXPECT_EQ(e.number(), modDTA30::kLoadFailed) << what << ": " << e.description();
        }
    }
}

// What the library refuses reaches the user as the add-on's text of what is wrong: each
// refusal the add-on's calls can meet, made by the library behind the loader. A record the
// library takes has no text; a code the add-on does not know gets a general one.
TEST(Loader, RefusalsGetTheTextOfWhatIsWrong) {
    unsetenv("KMDTA_PAYLIB");
    const kmdta::test::ScratchFolder dir("loader");
    const std::int32_t init = modDTA30::sevDTA_Init("");
    ASSERT_GT(init, 0);
    // Bank code and BIC separated by a tab. This bank data knows only 37040044, the bank code the
    // own IBAN below refers to.
    std::ofstream(dir / "BIC.DAT") << "37040044\tCOBADEFFXXX\n";
    // Set before any group is opened, so the own BIC is already compared with the bank data on the
    // first FileInit.
    modDTA30::sevDTA_BLZSetPath(dir.path().string());
    const std::int32_t file = modDTA30::sevSEPA_CreateFile(dir / "f.xml", -1);
    ASSERT_GE(file, 1);
    // The defaults are the valid own account, so each call below changes only the creditor id, the
    // BIC or the IBAN.
    auto openGroup = [&](const char* creditorId, const char* bic = "COBADEFFXXX",
                         const char* iban = "DE89370400440532013000") {
        return modDTA30::sevSEPA_FileInit(file, "L", "Verein", "Verein", iban, bic, "",
                                          "01.03.2030", 0, 0, creditorId);
    };
    EXPECT_EQ(modDTA30::SepaResultText(openGroup("DE97ZZZ09999999999")), "Ungültige Gläubiger-ID");
    EXPECT_EQ(modDTA30::SepaResultText(openGroup("DE98ZZZ09999999999", "DEUTDEFFXXX")),
              "Ungültige BIC des Auftraggebers: für die Bankleitzahl 37040044 ist COBADEFFXXX "
              "hinterlegt");
    EXPECT_EQ(
        modDTA30::SepaResultText(openGroup("DE98ZZZ09999999999", "", "AE070331234567890123456")),
        "IBAN des Auftraggebers außerhalb des SEPA-Raums: AE gehört nicht dazu");
    EXPECT_EQ(
        modDTA30::SepaResultText(openGroup("DE98ZZZ09999999999", "", "CH9300762011623852957")),
        "BIC des Auftraggebers fehlt (außerhalb des EWR Pflicht): Konto in CH");
    // The last call is valid; it opens the group that every record below goes to.
    ASSERT_EQ(openGroup("DE98ZZZ09999999999"), 0);
    EXPECT_EQ(modDTA30::SepaResultText(9999), "unbekannter Fehler");

    // Every default is valid, so the empty case is accepted and each other case changes one field
    // by a designated initializer.
    struct Record {
        const char* amount = "10.00";
        const char* name = "Max Mustermann";
        const char* iban = "DE02120300000000202051";
        const char* bic = "BYLADEM1001";
        std::string purpose = "Beitrag";
        const char* mandate = "M-1";
        const char* country = "";  // of the address; none when empty
    };
    const std::pair<Record, const char*> kCases[] = {
        {{}, ""},
        {{.iban = "DE03120300000000202051"}, "Ungültige IBAN-Kontonummer"},
        {{.bic = "BYLA"}, "Ungültige BIC"},
        {{.name = "  "}, "Ungültiger Debitor-Name"},
        {{.amount = "0.00"}, "Ungültiger Betrag"},
        {{.purpose = std::string(141, 'x')}, "Ungültiger Verwendungszweck"},
        {{.mandate = ""}, "Ungültige Mandats-ID"},
        {{.country = "CH"}, "Anschrift unvollständig: außerhalb des EWR sind Ort und Land nötig"},
        {{.country = "Schweiz"}, "Land der Anschrift unbekannt"},
        {{.iban = "DE89370400440532013000", .bic = "DEUTDEFFXXX"},
         "Ungültige BIC: für die Bankleitzahl 37040044 ist COBADEFFXXX hinterlegt"},
        {{.iban = "DE1704416121634299141L"},
         "Ungültige IBAN-Kontonummer: die Kontonummer passt nicht zum Aufbau einer IBAN aus DE"},
        {{.iban = "TR330006100519786457841326"},
         "IBAN außerhalb des SEPA-Raums: TR gehört nicht dazu"},
        {{.iban = "GB29NWBK60161331926819", .bic = ""},
         "BIC fehlt (außerhalb des EWR Pflicht): Konto in GB"},
    };
    for (const auto& [r, text] : kCases) {
        SCOPED_TRACE(text);
        // The address country is set only for cases that name one, before adding the record it
        // belongs to.
        if (*r.country) modDTA30::sevSEPA_SetProperty("PostalAdrCountry", r.country);
        EXPECT_EQ(
            modDTA30::SepaResultText(modDTA30::sevSEPA_FileAddRec(
                file, "", r.amount, r.name, r.iban, r.bic, r.purpose, r.mandate, "01.02.2020")),
            text);
    }
    modDTA30::sevSEPA_CloseFile(file);
    modDTA30::sevDTA_Close(init);
}

}  // namespace
