// The mandate's life in the file: every sequence type in its own block, and a debit whose
// mandate changed since its last debit carries the amendment the rulebook asks for, in every
// format of direct debits, and the note names it.
#include <gtest/gtest.h>

#include <string_view>

#include "PaylibTestSupport.h"

namespace paylib_test {
namespace {

// Used as the original account in the Konto case and checked back as OrgnlDbtrAcct.
constexpr const char* kSameBankIban = "DE72120300000000202052";  // the bank of kIbanDe

// One amendment case. Its name is also the debtor name of its record, so the XPath checks can find
// its transaction by Dbtr/Nm.
struct Change {
    const char* name;
    // Property name and value pairs set just before the case's record.
    std::vector<std::pair<const char*, const char*>> properties;
    const char* written;  // the AmdmntInfDtls child written; nullptr: no amendment
};

// The group of each case: RCUR, but FRST for a change of bank.
const Change kChanges[] = {
    {"Referenz", {{"AmdmntOrgnlMndtId", "ALT-0001"}}, "p:OrgnlMndtId"},
    {"Glaeubiger",
     {{"AmdmntOrgnlCdtrSchmeId", "DE79 ZZZ 01234567890"}},
     "p:OrgnlCdtrSchmeId/p:Id/p:PrvtId/p:Othr[p:Id='DE79ZZZ01234567890']"},
    {"Konto", {{"AmdmntOrgnlDbtrAcct", kSameBankIban}}, "p:OrgnlDbtrAcct/p:Id/p:IBAN"},
    {"Bank", {{"AmdmntOrgnlDbtrAgt", "smnda"}}, "p:OrgnlDbtrAgt/p:FinInstnId/p:Othr[p:Id='SMNDA']"},
    // The values of the record itself are no change.
    {"Gleich",
     {{"AmdmntOrgnlMndtId", "M-0001"},
      {"AmdmntOrgnlCdtrSchmeId", kCreditorId},
      {"AmdmntOrgnlDbtrAcct", kIbanDe}},
     nullptr},
};

// The same records and checks run in both pain.008 versions.
TEST(Amendments, EachKindIsWrittenValidInEveryDebitFormat) {
    for (const char* format : {"pain.008.001.08", "pain.008.001.02"}) {
        SCOPED_TRACE(format);
        const ScratchFolder dir("paylib");
        const std::string file = dir / "out.xml";
        Session session(std::string_view(format).ends_with(".02") ? format : "");
        const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
        for (const auto& c : kChanges) {
            // Only the change of bank opens its group with sequence 0. The others use 1, and a
            // change of bank under 1 is refused in the next test.
            const bool otherBank = std::string_view(c.name) == "Bank";
            ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", otherBank ? 0 : 1), 0);
            // Properties are set before the record they belong to, and they apply to that record
            // only.
            for (const auto& [name, value] : c.properties)
                ASSERT_EQ(sevSEPA_SetProperty(name, value), 0);
            ASSERT_EQ(AddDebit(h, "10", c.name), 0) << c.name;
        }
        // The properties hold for one record only.
        ASSERT_EQ(AddDebit(h, "10", "Danach"), 0);
        // One-off and final debits, each a block of its own.
        ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 2), 0);
        ASSERT_EQ(AddDebit(h, "10", "Einmal"), 0);
        ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 3), 0);
        ASSERT_EQ(AddDebit(h, "10", "Letzte"), 0);
        ASSERT_EQ(sevSEPA_FileEnd(h), 0);
        ASSERT_EQ(sevSEPA_CloseFile(h), 0);
        const std::string note = dir / "out.htm";
        ASSERT_EQ(sevSEPA_ExportHTML(note.c_str()), 0);

        EXPECT_EQ(SchemaErrors(file, format), "");
        PainDoc doc(file);
        for (const auto& c : kChanges) {
            SCOPED_TRACE(c.name);
            const std::string tx = "//p:DrctDbtTxInf[p:Dbtr/p:Nm='" + std::string(c.name) + "']";
            const std::string info = tx + "/p:DrctDbtTx/p:MndtRltdInf";
            // The indicator appears exactly when an amendment is expected. The Gleich case, whose
            // values equal the record's own, must produce none.
            EXPECT_EQ(doc.Count(info + "/p:AmdmntInd"), c.written ? 1 : 0);
            if (!c.written) continue;
            EXPECT_EQ(doc.Str(info + "/p:AmdmntInd"), "true");
            // Exactly one child under the details, namely the one the case names.
            EXPECT_EQ(doc.Count(info + "/p:AmdmntInfDtls/*"), 1);
            EXPECT_EQ(doc.Count(info + "/p:AmdmntInfDtls/" + c.written), 1);
        }
        EXPECT_EQ(doc.Str("//p:OrgnlMndtId"), "ALT-0001");
        EXPECT_EQ(doc.Str("//p:OrgnlDbtrAcct/p:Id/p:IBAN"), kSameBankIban);
        // Danach follows all cases without properties of its own, so any leftover property would
        // show here.
        EXPECT_EQ(doc.Count("//p:DrctDbtTxInf[p:Dbtr/p:Nm='Danach']//p:AmdmntInd"), 0);
        // Sequences 0 to 3 give FRST, RCUR, OOFF and FNAL blocks, each of which must appear at
        // least once.
        for (const char* seq : {"FRST", "RCUR", "OOFF", "FNAL"})
            EXPECT_GE(doc.Count("//p:PmtInf[p:PmtTpInf/p:SeqTp='" + std::string(seq) + "']"), 1)
                << seq;
        EXPECT_EQ(doc.Str("//p:PmtInf[p:PmtTpInf/p:SeqTp='OOFF']//p:Dbtr/p:Nm"), "Einmal");
        EXPECT_EQ(doc.Str("//p:PmtInf[p:PmtTpInf/p:SeqTp='FNAL']//p:Dbtr/p:Nm"), "Letzte");

        const std::string html = ReadAll(note);
        EXPECT_NE(html.find("<h2>Geänderte Mandate</h2>"), std::string::npos);
        for (const char* shown :
             {"Mandatsreferenz bisher ALT-0001", "Gläubiger-ID bisher DE79ZZZ01234567890",
              "IBAN bisher DE72120300000000202052", "Bankwechsel (SMNDA)",
              "Einmallastschrift (OOFF)", "Letzte Lastschrift (FNAL)"})
            EXPECT_NE(html.find(shown), std::string::npos) << shown;
        // The unchanged record must not be listed among the changed mandates.
        EXPECT_EQ(html.find("<td>Gleich</td><td>M-0001</td><td>"), std::string::npos);
    }
}

TEST(Amendments, WhatAFileCannotCarryRefusesTheRecord) {
    struct Case {
        const char* what;
        const char* type;
        std::int32_t sequence;
        const char* property;
        const char* value;
    };
    // Each case opens one group, sets one property and expects the next record to be refused.
    const Case cases[] = {
        {"change of bank under RCUR", "L", 1, "AmdmntOrgnlDbtrAgt", "SMNDA"},
        {"other debtor agent", "L", 0, "AmdmntOrgnlDbtrAgt", "COBADEFFXXX"},
        {"original IBAN invalid", "L", 1, "AmdmntOrgnlDbtrAcct", "DE00120300000000202052"},
        {"original creditor id invalid", "L", 1, "AmdmntOrgnlCdtrSchmeId", "DE00ZZZ01234567890"},
        {"original mandate id invalid", "L", 1, "AmdmntOrgnlMndtId", "M<1>"},
        {"a credit transfer", "G", 0, "AmdmntOrgnlMndtId", "ALT-0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder dir("paylib");
        const std::string file = dir / "out.xml";
        Session session;
        const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
        ASSERT_EQ(OpenGroup(h, c.type, "01.03.2027", c.sequence), 0);
        ASSERT_EQ(sevSEPA_SetProperty(c.property, c.value), 0);
        const bool debit = c.type[0] == 'L';
        // The refusal code is returned, and the last refusal gives a non-empty reason.
        EXPECT_EQ(debit ? AddDebit(h, "10") : AddTransfer(h, "10"), SEV_REC_AMENDMENT);
        EXPECT_NE(std::string(sevSEPA_LastRefusal()), "");
        // Refused or not, the amendment was for that record only.
        EXPECT_EQ(debit ? AddDebit(h, "10") : AddTransfer(h, "10"), 0);
    }
}

}  // namespace
}  // namespace paylib_test
