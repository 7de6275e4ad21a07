// Every result code of sevSEPA_FileAddRec and sevSEPA_FileInit with the input that causes
// it, and the codes of calls out of order.
#include <gtest/gtest.h>

#include <optional>

#include "PaylibTestSupport.h"
#include "support/ParamNames.h"

namespace paylib_test {
namespace {

// Which handle the record goes to.
enum class Target { OpenGroup, HandleZero, UnknownHandle, NotInitialised };

// One call of sevSEPA_FileAddRec and the code it must return; the fields are passed in the call's
// order.
struct RecordCase {
    const char* what;
    const char* type;  // group type
    const char* endToEnd;
    const char* amount;
    const char* name;
    const char* iban;
    const char* bic;
    const char* purpose;
    const char* mandate;
    const char* mandateDate;
    int32_t expected;
    // Defaults to an open group, so only the first three rows in kRecords name another target.
    Target target = Target::OpenGroup;
};

// 141 characters is one over the 140 that the purpose accepts, as the two purpose rows show.
const std::string k141(141, 'x');
const std::string k140(140, 'x');
// A mandate id of 36 characters is refused.
const std::string k36(36, 'M');

// Each row changes one input of an otherwise valid record. Rows with type "G" leave the mandate
// empty, because transfers ignore it, as the last row shows.
const RecordCase kRecords[] = {
    {"before the library is started", "L", "", "10", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_NOT_INITIALISED, Target::NotInitialised},
    {"handle 0", "L", "", "10", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020", SEV_NO_HANDLE,
     Target::HandleZero},
    {"handle of no file", "L", "", "10", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_INVALID_HANDLE, Target::UnknownHandle},
    {"valid", "L", "", "10.00", "Max", kIbanDe, kBicDe, "Beitrag", "M1", "01.02.2020", 0},
    {"IBAN with blanks, lower-case BIC", "L", "", "10", "Max", "de02 1203 0000 0000 2020 51",
     "byladem1001", "", "M1", "01.02.2020", 0},
    {"own end-to-end id", "L", "E2E-4711", "10", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020", 0},
    {"end-to-end id with underscore", "L", "E2E_4711", "10", "Max", kIbanDe, kBicDe, "", "M1",
     "01.02.2020", SEV_REC_END_TO_END_ID},
    {"IBAN check digits wrong", "L", "", "10", "Max", "DE03120300000000202051", kBicDe, "", "M1",
     "01.02.2020", SEV_REC_IBAN},
    {"IBAN too short for its country", "L", "", "10", "Max", "DE0212030000000020205", kBicDe, "",
     "M1", "01.02.2020", SEV_REC_IBAN},
    {"IBAN of unknown country", "L", "", "10", "Max", "XX02120300000000202051", kBicDe, "", "M1",
     "01.02.2020", SEV_REC_IBAN},
    {"IBAN empty", "L", "", "10", "Max", "", kBicDe, "", "M1", "01.02.2020", SEV_REC_IBAN},
    {"IBAN with a letter in the German account number", "L", "", "10", "Max",
     "DE1704416121634299141L", kBicDe, "", "M1", "01.02.2020", SEV_REC_IBAN},
    {"IBAN of Jersey, which keeps GB IBANs", "L", "", "10", "Max", "JE90NWBK60161331926819",
     "NWBKGB2L", "", "M1", "01.02.2020", SEV_REC_IBAN},
    {"IBAN of the Emirates", "L", "", "10", "Max", "AE070331234567890123456", "", "", "M1",
     "01.02.2020", SEV_REC_NOT_SEPA},
    {"IBAN of Brazil", "G", "", "10", "Max", "BR1800360305000010009795493C1", "", "", "", "",
     SEV_REC_NOT_SEPA},
    {"IBAN of Saudi Arabia", "G", "", "10", "Max", "SA0380000000608010167519", "", "", "", "",
     SEV_REC_NOT_SEPA},
    {"IBAN of Turkey", "L", "", "10", "Max", "TR330006100519786457841326", "", "", "M1",
     "01.02.2020", SEV_REC_NOT_SEPA},
    {"BIC of 9 characters", "L", "", "10", "Max", kIbanDe, "BYLADEM10", "", "M1", "01.02.2020",
     SEV_REC_BIC},
    {"BIC with digit in country", "L", "", "10", "Max", kIbanDe, "BYLAD3M1", "", "M1", "01.02.2020",
     SEV_REC_BIC},
    {"name empty", "L", "", "10", "  ", kIbanDe, kBicDe, "", "M1", "01.02.2020", SEV_REC_NAME},
    {"name in Greek letters", "L", "", "10", "Αλέξης", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_NAME},
    {"name with @ (replaced)", "L", "", "10", "max@example.org", kIbanDe, kBicDe, "", "M1",
     "01.02.2020", 0},
    {"name copied from a web form", "L", "", "10", "Dr.\u00A0Max\u00ADimilian\u200B M\u00fcller",
     kIbanDe, kBicDe, "", "M1", "01.02.2020", 0},
    {"purpose with signs", "L", "", "10", "Max", kIbanDe, kBicDe,
     "\u00BD Jahr \u00E0 20\u00B0 \u2022 \u00A3 \u2122\u2009\u00AE \u2116 3", "M1", "01.02.2020",
     0},
    {"name with an emoji", "L", "", "10", "Max \U0001F600", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_NAME},
    {"name not UTF-8", "L", "", "10", "M\xfcller", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_NAME},
    {"amount not a number", "L", "", "zehn", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_AMOUNT},
    {"amount with comma", "L", "", "10,50", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_AMOUNT},
    {"amount zero", "L", "", "0.00", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_AMOUNT},
    {"amount negative", "L", "", "-5", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_AMOUNT},
    {"amount with three decimals", "L", "", "1.005", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_AMOUNT},
    {"amount with trailing zeros", "L", "", "1.500", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     0},
    {"amount too large", "L", "", "1000000000.00", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_AMOUNT},
    {"amount in exponent form", "L", "", "1e3", "Max", kIbanDe, kBicDe, "", "M1", "01.02.2020",
     SEV_REC_AMOUNT},
    {"purpose of 140 characters", "L", "", "10", "Max", kIbanDe, kBicDe, k140.c_str(), "M1",
     "01.02.2020", 0},
    {"purpose of 141 characters", "L", "", "10", "Max", kIbanDe, kBicDe, k141.c_str(), "M1",
     "01.02.2020", SEV_REC_PURPOSE},
    {"purpose with Chinese", "L", "", "10", "Max", kIbanDe, kBicDe, "Beitrag 会费", "M1",
     "01.02.2020", SEV_REC_PURPOSE},
    {"mandate id empty", "L", "", "10", "Max", kIbanDe, kBicDe, "", "", "01.02.2020",
     SEV_REC_MANDATE},
    {"mandate id of 36 characters", "L", "", "10", "Max", kIbanDe, kBicDe, "", k36.c_str(),
     "01.02.2020", SEV_REC_MANDATE},
    {"mandate id with blank", "L", "", "10", "Max", kIbanDe, kBicDe, "", "M 1", "01.02.2020",
     SEV_REC_MANDATE},
    {"mandate id with umlaut", "L", "", "10", "Max", kIbanDe, kBicDe, "", "MÜ1", "01.02.2020",
     SEV_REC_MANDATE},
    {"mandate id with inner slash", "L", "", "10", "Max", kIbanDe, kBicDe, "", "M/1", "01.02.2020",
     0},
    {"mandate id beginning with slash", "L", "", "10", "Max", kIbanDe, kBicDe, "", "/M1",
     "01.02.2020", SEV_REC_MANDATE},
    {"mandate id ending with slash", "L", "", "10", "Max", kIbanDe, kBicDe, "", "M1/", "01.02.2020",
     SEV_REC_MANDATE},
    {"mandate id with double slash", "L", "", "10", "Max", kIbanDe, kBicDe, "", "M//1",
     "01.02.2020", SEV_REC_MANDATE},
    {"end-to-end id with double slash", "L", "E2E//1", "10", "Max", kIbanDe, kBicDe, "", "M1",
     "01.02.2020", SEV_REC_END_TO_END_ID},
    {"end-to-end id ending with slash", "L", "E2E/", "10", "Max", kIbanDe, kBicDe, "", "M1",
     "01.02.2020", SEV_REC_END_TO_END_ID},
    {"mandate date no date", "L", "", "10", "Max", kIbanDe, kBicDe, "", "M1", "31.02.2020",
     SEV_REC_MANDATE},
    {"transfer without mandate", "G", "", "10", "Max", kIbanDe, kBicDe, "", "", "", 0},
    {"transfer ignores a mandate", "G", "", "10", "Max", kIbanDe, kBicDe, "", "M 1", "x", 0},
};

// Lets gtest print a row by its what text instead of its bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }

class RecordCodes : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordCodes, FileAddRecAnswersWithItsCode) {
    const RecordCase& c = GetParam();
    const ScratchFolder dir("paylib");
    // Left empty for the NotInitialised row, so that call is made before any start of the library.
    std::optional<Session> session;
    if (c.target != Target::NotInitialised) session.emplace();
    // 999999 stands for a handle that no CreateFile returned; the other targets that open no file
    // use 0.
    int32_t h = c.target == Target::UnknownHandle ? 999999 : 0;
    if (c.target == Target::OpenGroup) {
        h = sevSEPA_CreateFile((dir / "f.xml").c_str(), -1);
        // Every group is opened with the same valid data, so the returned code comes from the
        // record alone.
        ASSERT_EQ(OpenGroup(h, c.type, "01.03.2027", 0), 0);
    }
    EXPECT_EQ(sevSEPA_FileAddRec(h, c.endToEnd, c.amount, c.name, c.iban, c.bic, c.purpose,
                                 c.mandate, c.mandateDate),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordCodes, ::testing::ValuesIn(kRecords),
                         kmdta::test::NameFromWhat());

// One call of sevSEPA_FileInit and the code it must return; the second name is always passed
// empty.
struct GroupCase {
    const char* what;
    const char* type;
    const char* name;
    const char* iban;
    const char* bic;
    const char* reference;
    const char* date;
    int32_t instrument;
    int32_t sequence;
    const char* creditorId;
    int32_t expected;
};

const GroupCase kGroups[] = {
    {"valid", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0, kCreditorId, 0},
    {"B2B following", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 1, 1, kCreditorId, 0},
    {"own reference", "L", "Verein", kOwnIban, kOwnBic, "REF-1", "01.03.2027", 0, 0, kCreditorId,
     0},
    {"type X", "X", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0, kCreditorId,
     SEV_INIT_TYPE},
    {"no name", "L", "", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0, kCreditorId, SEV_INIT_NAME},
    {"bad IBAN", "L", "Verein", "DE00370400440532013000", kOwnBic, "", "01.03.2027", 0, 0,
     kCreditorId, SEV_INIT_IBAN},
    {"bad BIC", "L", "Verein", kOwnIban, "COBA", "", "01.03.2027", 0, 0, kCreditorId, SEV_INIT_BIC},
    {"date in ISO form", "L", "Verein", kOwnIban, kOwnBic, "", "2027-03-01", 0, 0, kCreditorId,
     SEV_INIT_DATE},
    {"29 February outside a leap year", "L", "Verein", kOwnIban, kOwnBic, "", "29.02.2027", 0, 0,
     kCreditorId, SEV_INIT_DATE},
    {"29 February of a leap year", "L", "Verein", kOwnIban, kOwnBic, "", "29.02.2028", 0, 0,
     kCreditorId, 0},
    {"31 April", "L", "Verein", kOwnIban, kOwnBic, "", "31.04.2027", 0, 0, kCreditorId,
     SEV_INIT_DATE},
    {"sequence 4", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 4, kCreditorId,
     SEV_INIT_SEQUENCE},
    {"creditor id check digits", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0,
     "DE97ZZZ09999999999", SEV_INIT_CREDITOR_ID},
    {"creditor id empty", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0, "",
     SEV_INIT_CREDITOR_ID},
    {"reference with underscore", "L", "Verein", kOwnIban, kOwnBic, "REF_1", "01.03.2027", 0, 0,
     kCreditorId, SEV_INIT_REFERENCE},
    {"reference beginning with slash", "L", "Verein", kOwnIban, kOwnBic, "/REF1", "01.03.2027", 0,
     0, kCreditorId, SEV_INIT_REFERENCE},
    {"reference with double slash", "L", "Verein", kOwnIban, kOwnBic, "REF//1", "01.03.2027", 0, 0,
     kCreditorId, SEV_INIT_REFERENCE},
    {"creditor id with own business code", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0,
     "DE98ABC09999999999", 0},
    {"creditor id of another country", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0,
     "AT61ZZZ01234567890", 0},
    {"transfer without creditor id", "G", "Firma", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0, "",
     0},
    {"transfer with sequence 1", "G", "Firma", kOwnIban, kOwnBic, "", "01.03.2027", 0, 1, "",
     SEV_INIT_SEQUENCE},
    {"creditor id with blanks as printed on letters", "L", "Verein", kOwnIban, kOwnBic, "",
     "01.03.2027", 0, 0, "DE98 ZZZ 09999999999", 0},
    {"German creditor id of 17 characters", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0,
     0, "DE18ZZZ0999999999", SEV_INIT_CREDITOR_ID},
    {"German creditor id with letters", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0,
     "DE32ZZZABCDEFGHIJK", SEV_INIT_CREDITOR_ID},
    {"creditor id with a dash", "L", "Verein", kOwnIban, kOwnBic, "", "01.03.2027", 0, 0,
     "DE98ZZZ0999-9999999", SEV_INIT_CREDITOR_ID},
    {"own IBAN of the Emirates", "L", "Verein", "AE070331234567890123456", "", "", "01.03.2027", 0,
     0, kCreditorId, SEV_INIT_NOT_SEPA},
    {"own IBAN of Turkey for transfers", "G", "Firma", "TR330006100519786457841326", "ABCDTRIS", "",
     "01.03.2027", 0, 0, "", SEV_INIT_NOT_SEPA},
    {"own IBAN with a letter in the German account number", "L", "Verein", "DE1704416121634299141L",
     "", "", "01.03.2027", 0, 0, kCreditorId, SEV_INIT_IBAN},
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.what; }

class GroupCodes : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupCodes, FileInitAnswersWithItsCode) {
    const GroupCase& c = GetParam();
    const ScratchFolder dir("paylib");
    Session session;
    // The handle is not checked here; a failed create would show up as a wrong code from FileInit.
    const int32_t h = sevSEPA_CreateFile((dir / "f.xml").c_str(), -1);
    EXPECT_EQ(sevSEPA_FileInit(h, c.type, c.name, "", c.iban, c.bic, c.reference, c.date,
                               c.instrument, c.sequence, c.creditorId),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, GroupCodes, ::testing::ValuesIn(kGroups),
                         kmdta::test::NameFromWhat());

TEST(CallOrder, CodesForCallsOutOfOrder) {
    const ScratchFolder dir("paylib");
    const std::string file = dir / "f.xml";
    // Before sevDTA_Init every call answers -1.
    EXPECT_EQ(sevSEPA_CreateFile(file.c_str(), -1), SEV_NOT_INITIALISED);
    EXPECT_EQ(sevSEPA_FileEnd(1), SEV_NOT_INITIALISED);
    EXPECT_EQ(sevSEPA_ExportHTML((dir / "n.htm").c_str()), SEV_NOT_INITIALISED);

    Session session;
    ASSERT_GT(session.value(), 0);
    // A handle that no CreateFile returned is refused even after a start.
    EXPECT_EQ(OpenGroup(999999, "L", "01.03.2027", 0), SEV_INVALID_HANDLE);
    EXPECT_EQ(sevSEPA_SetProperty("Unbekannt", "x"), SEV_UNKNOWN_PROPERTY);

    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_GE(h, 1);
    // A record before any FileInit on the file gets SEV_NO_GROUP.
    EXPECT_EQ(AddDebit(h, "1"), SEV_NO_GROUP);
    ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
    EXPECT_EQ(OpenGroup(h, "G", "01.03.2027", 0), SEV_INIT_TYPE);  // one instrument a file
    ASSERT_EQ(AddDebit(h, "1"), 0);
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    // After FileEnd, both adding a record and ending the file again are refused with
    // SEV_FILE_ENDED.
    EXPECT_EQ(AddDebit(h, "1"), SEV_FILE_ENDED);
    EXPECT_EQ(sevSEPA_FileEnd(h), SEV_FILE_ENDED);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    // A closed handle is no longer known, so a second close gets SEV_INVALID_HANDLE.
    EXPECT_EQ(sevSEPA_CloseFile(h), SEV_INVALID_HANDLE);
}

// A failed create answers 0 rather than a negative code, which is why the other tests check that a
// handle is at least 1.
TEST(CallOrder, CreateFileInMissingFolderFails) {
    Session session;
    EXPECT_EQ(sevSEPA_CreateFile("/nonexistent-folder-of-paylib/f.xml", -1), 0);
    // An empty path fails the same way as a path into a missing folder.
    EXPECT_EQ(sevSEPA_CreateFile("", -1), 0);
}

}  // namespace
}  // namespace paylib_test
