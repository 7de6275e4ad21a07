// The exchange file and the note of a file of several groups, byte for byte against files
// kept in tests/paylib/golden: the way the library stores what it was given until the file
// is ended must never show in what it writes. The message id and the time of creation
// differ from run to run and are replaced by placeholders before the comparison.
//
// KMDTA_WRITE_GOLDEN=1 writes the files anew instead of comparing (after a deliberate
// change of the output; review the difference before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "PaylibTestSupport.h"

namespace paylib_test {
namespace {

const fs::path kGolden = fs::path(KMDTA_SOURCE_DIR) / "tests" / "paylib" / "golden";

// The varying parts as placeholders: the message id wherever it occurs (the ids of the
// payment-information blocks are made from it) and the time of creation in both forms.
std::string Stable(std::string text, const std::string& msgId) {
    for (auto at = text.find(msgId); !msgId.empty() && at != std::string::npos;
         at = text.find(msgId, at))
        text.replace(at, msgId.size(), "MSGID");
    text = std::regex_replace(text, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"), "CREATED");
    return std::regex_replace(text, std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)"), "CREATED");
}

void Compare(const std::string& name, const std::string& actual) {
    const fs::path golden = kGolden / name;
    if (std::getenv("KMDTA_WRITE_GOLDEN")) {
        fs::create_directories(kGolden);
        std::ofstream(golden, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden;
    EXPECT_EQ(actual, ReadAll(golden)) << name << " differs from " << golden;
}

// Direct debits: three groups (the second without a transaction and so left out), an
// address, two amendments, a party without BIC, texts that need converting and escaping,
// a record refused in between, and the note's own sections.
void WriteDebits(int32_t h) {
    ASSERT_EQ(sevSEPA_FileInit(h, "L", "Verein", "Müller & Söhne <GmbH>", kOwnIban, kOwnBic, "",
                               "01.03.2027", 0, 0, kCreditorId),
              0);
    ASSERT_EQ(AddDebit(h, "1234.56", "<b>Fett</b> & \"Co\"", kIbanDe, kBicDe, "Beitrag 'A' & B"),
              0);
    ASSERT_EQ(sevSEPA_SetProperty("AmdmntOrgnlMndtId", "M-ALT-1"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("AmdmntOrgnlDbtrAgt", "SMNDA"), 0);
    ASSERT_EQ(AddDebit(h, "0.44", "Anna Ärmel", kIbanAt, "", "", "M-0002", "29.02.2024"), 0);
    ASSERT_NE(AddDebit(h, "-1", "Abgelehnt"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("PostalAdrCountry", "CH"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("PostalAdrLine1", "Bahnhofstrasse 1"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("PostalAdrLine2", "8001 Zürich"), 0);
    ASSERT_EQ(sevSEPA_FileAddRec(h, "E2E-3", "10", "Zoe Züricher", "CH9300762011623852957",
                                 "UBSWCHZH80A", "Rechnung 3", "M-0003", "01.01.2021"),
              0);
    ASSERT_EQ(sevSEPA_FileInit(h, "L", "Verein", "Müller & Söhne <GmbH>", kOwnIban, kOwnBic,
                               "LEER-1", "05.03.2027", 0, 1, kCreditorId),
              0);
    ASSERT_EQ(sevSEPA_FileInit(h, "L", "Verein", "Müller & Söhne <GmbH>", kOwnIban, kOwnBic, "",
                               "08.03.2027", 1, 1, kCreditorId),
              0);
    ASSERT_EQ(sevSEPA_SetProperty("AmdmntOrgnlCdtrSchmeId", "DE79 ZZZ 01234567890"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("AmdmntOrgnlDbtrAcct", "DE72120300000000202052"), 0);
    ASSERT_EQ(AddDebit(h, "1000", "Bernd", kIbanDe, kBicDe, "Miete", "M-0004"), 0);
    ASSERT_EQ(AddDebit(h, "7.5", "Carla", kIbanFr, "", "Zweck", "M-0005"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("NoteRefused", "Abgelehnt & Co\t-1\tBetrag"), 0);
    ASSERT_EQ(sevSEPA_SetProperty("NoteMoved", "Bernd\t1000\t06.03.2027\t08.03.2027"), 0);
}

void WriteTransfers(int32_t h) {
    for (const char* date : {"01.03.2027", "02.03.2027"}) {
        ASSERT_EQ(OpenGroup(h, "G", date, 0), 0);
        ASSERT_EQ(AddTransfer(h, "12.3", "Erika <Muster>", kIbanDe, kBicDe, "Rechnung & Co"), 0);
        ASSERT_EQ(AddTransfer(h, "0.01", "Otto", kIbanFr, "", ""), 0);
    }
}

TEST(GoldenOutput, FileAndNoteOfSeveralGroups) {
    struct Case {
        const char* name;
        const char* init;
        void (*write)(int32_t);
    };
    const Case cases[] = {
        {"debits-08", "", WriteDebits},
        {"debits-02", "legacy", WriteDebits},
        {"transfers-09", "", WriteTransfers},
        {"transfers-03", "legacy", WriteTransfers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder dir("paylib");
        const std::string file = dir / "Datei & Co.xml";
        const std::string note = dir / "note.htm";
        Session session(c.init);
        const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
        ASSERT_GE(h, 1);
        c.write(h);
        ASSERT_EQ(sevSEPA_FileEnd(h), 0);
        ASSERT_EQ(sevSEPA_CloseFile(h), 0);
        ASSERT_EQ(sevSEPA_ExportHTML(note.c_str()), 0);
        const std::string msgId = PainDoc(file).Str("//p:MsgId");
        ASSERT_FALSE(msgId.empty());
        Compare(std::string(c.name) + ".xml", Stable(ReadAll(file), msgId));
        Compare(std::string(c.name) + ".htm", Stable(ReadAll(note), msgId));
    }
}

}  // namespace
}  // namespace paylib_test
