// Files of every format: schema-valid, with the right counts and sums over several
// groups, sequence types, IBAN-only transactions, postal addresses and hostile names.
#include <gtest/gtest.h>

#include <string_view>

#include "PaylibTestSupport.h"
#include "support/ParamNames.h"

namespace paylib_test {
namespace {

struct FormatCase {
    const char* init;
    const char* type;  // "L" or "G"
    const char* format;
};

const FormatCase kFormats[] = {
    {"", "L", "pain.008.001.08"},
    {"", "G", "pain.001.001.09"},
    {"pain.008.001.02", "L", "pain.008.001.02"},
    {"pain.001.001.03", "G", "pain.001.001.03"},
    {"legacy", "L", "pain.008.001.02"},
    {"LEGACY", "G", "pain.001.001.03"},
};

// "pain.008.001.02 legacy": the format and the initialisation text asking for it.
std::string Describe(const FormatCase& c) {
    return std::string(c.format) + " " + (*c.init ? c.init : "default");
}
void PrintTo(const FormatCase& c, std::ostream* os) { *os << Describe(c); }

class Formats : public ::testing::TestWithParam<FormatCase> {};

// Three groups (first debits, following debits, a later date), with amounts whose sum is
// inexact in binary floating point, an IBAN-only record, a foreign address and names
// full of XML metacharacters, quotes and accents.
TEST_P(Formats, WritesSchemaValidFileWithCountsAndSums) {
    const FormatCase& c = GetParam();
    const bool debits = c.type[0] == 'L';
    const ScratchFolder dir("paylib");
    const std::string file = dir / "out.xml";
    Session session(c.init);
    ASSERT_GT(session.value(), 0);
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_GE(h, 1);
    auto add = [&](const char* amount, const char* name, const char* iban, const char* bic) {
        return debits ? AddDebit(h, amount, name, iban, bic)
                      : AddTransfer(h, amount, name, iban, bic);
    };

    ASSERT_EQ(OpenGroup(h, c.type, "01.03.2027", 0), 0);
    EXPECT_EQ(add("0.10", "Anna Schmidt", kIbanDe, kBicDe), 0);
    EXPECT_EQ(add("0.20", "Jürgen Größe & Söhne <GmbH>", kIbanDe, ""), 0);
    EXPECT_EQ(sevSEPA_SetProperty("PostalAdrCountry", "AT"), 0);
    EXPECT_EQ(sevSEPA_SetProperty("PostalAdrLine1", "Hauptstraße 5"), 0);
    EXPECT_EQ(sevSEPA_SetProperty("PostalAdrLine2", "1010 Wien"), 0);
    EXPECT_EQ(add("1234.5", "O'Brien \"Paddy\" Ltd.", kIbanAt, ""), 0);

    // Following debits of the same day; transfers of the next day.
    ASSERT_EQ(OpenGroup(h, c.type, debits ? "01.03.2027" : "02.03.2027", 1), 0);
    EXPECT_EQ(add("0.30", "François Lefèvre", kIbanFr, ""), 0);
    EXPECT_EQ(add("999999999.99", "Łukasz Żółć", kIbanDe, kBicDe), 0);

    ASSERT_EQ(OpenGroup(h, c.type, "15.03.2027", 0, ""), 0);
    EXPECT_EQ(add("12", "Zoë", kIbanDe, kBicDe), 0);
    EXPECT_EQ(add("5.00", "Иван Петров", kIbanDe, kBicDe), SEV_REC_NAME);

    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);

    EXPECT_EQ(SchemaErrors(file, c.format), "");
    PainDoc doc(file);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc.Str("namespace-uri(/*)"),
              std::string("urn:iso:std:iso:20022:tech:xsd:") + c.format);
    EXPECT_EQ(doc.Str("//p:GrpHdr/p:NbOfTxs"), "6");
    EXPECT_EQ(doc.Str("//p:GrpHdr/p:CtrlSum"), "1000001247.09");
    EXPECT_EQ(doc.Count("//p:PmtInf"), 3);
    const char* counts[] = {"3", "2", "1"};
    const char* sums[] = {"1234.80", "1000000000.29", "12.00"};
    for (int i = 0; i < 3; ++i) {
        const std::string pmt = "//p:PmtInf[" + std::to_string(i + 1) + "]";
        EXPECT_EQ(doc.Str(pmt + "/p:NbOfTxs"), counts[i]) << pmt;
        EXPECT_EQ(doc.Str(pmt + "/p:CtrlSum"), sums[i]) << pmt;
    }

    // Ids: unique, basic Latin set without underscore.
    const std::string msgId = doc.Str("//p:MsgId");
    EXPECT_EQ(msgId.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"), std::string::npos);
    EXPECT_LE(msgId.size(), 35u);
    EXPECT_NE(doc.Str("//p:PmtInf[1]/p:PmtInfId"), doc.Str("//p:PmtInf[2]/p:PmtInfId"));
    EXPECT_EQ(doc.Count("//p:EndToEndId[.='NOTPROVIDED']"), 6);

    // Names converted to the basic Latin set.
    const std::string tx = debits ? "DrctDbtTxInf" : "CdtTrfTxInf";
    const std::string party = debits ? "Dbtr" : "Cdtr";
    auto name = [&](int i) {
        return doc.Str("(//p:" + tx + ")[" + std::to_string(i) + "]/p:" + party + "/p:Nm");
    };
    EXPECT_EQ(name(2), "Juergen Groesse + Soehne (GmbH)");
    EXPECT_EQ(name(3), "O'Brien 'Paddy' Ltd.");
    EXPECT_EQ(name(4), "Francois Lefevre");
    EXPECT_EQ(name(5), "Lukasz Zolc");

    // IBAN only: the record with an empty BIC and a bank code without bank data.
    const std::string agent = debits ? "DbtrAgt" : "CdtrAgt";
    const std::string second = "(//p:" + tx + ")[2]";
    if (debits) {
        EXPECT_EQ(doc.Str(second + "/p:DbtrAgt/p:FinInstnId/p:Othr/p:Id"), "NOTPROVIDED");
    } else {
        EXPECT_EQ(doc.Count(second + "/p:CdtrAgt"), 0);
    }

    // Group 1 is a first debit, group 2 following; transfers carry no mandate data.
    if (debits) {
        EXPECT_EQ(doc.Str("//p:PmtInf[1]/p:PmtTpInf/p:SeqTp"), "FRST");
        EXPECT_EQ(doc.Str("//p:PmtInf[2]/p:PmtTpInf/p:SeqTp"), "RCUR");
        EXPECT_EQ(doc.Str("//p:PmtInf[1]/p:ReqdColltnDt"), "2027-03-01");
        EXPECT_EQ(doc.Str("(//p:MndtRltdInf)[1]/p:DtOfSgntr"), "2020-02-01");
        EXPECT_EQ(doc.Str("//p:CdtrSchmeId//p:Othr/p:Id"), kCreditorId);
    } else {
        EXPECT_EQ(doc.Count("//p:MndtRltdInf | //p:SeqTp | //p:CdtrSchmeId"), 0);
    }
    // The initiator's own BIC left empty in group 3.
    const std::string ownAgent = debits ? "CdtrAgt" : "DbtrAgt";
    EXPECT_EQ(doc.Str("//p:PmtInf[3]/p:" + ownAgent + "/p:FinInstnId/p:Othr/p:Id"), "NOTPROVIDED");

    // The address belongs to the third record only.
    EXPECT_EQ(doc.Count("//p:PstlAdr"), 1);
    const std::string adr = "(//p:" + tx + ")[3]/p:" + party + "/p:PstlAdr";
    EXPECT_EQ(doc.Str(adr + "/p:Ctry"), "AT");
    EXPECT_EQ(doc.Str(adr + "/p:StrtNm"), "Hauptstrasse 5");
    EXPECT_EQ(doc.Str(adr + "/p:PstCd"), "1010");
    EXPECT_EQ(doc.Str(adr + "/p:TwnNm"), "Wien");
    EXPECT_EQ(doc.Count(adr + "/p:AdrLine"), 0);
}

// The address rule: written (structured, in every format) only with town and country;
// a party outside the EEA, by its country or its IBAN, is refused without one; inside the
// EEA an incomplete address is left out.
struct AddressCase {
    const char* what;
    const char* country;
    const char* line1;
    const char* line2;
    const char* postCode;
    const char* town;
    const char* iban;
    int32_t expected;
    const char* townWritten;  // nullptr: no address in the file
};

const AddressCase kAddresses[] = {
    {"CH without post code and town", "CH", "Bahnhofstrasse 1", " ", "", "",
     "CH9300762011623852957", SEV_REC_ADDRESS, nullptr},
    {"CH complete", "CH", "Bahnhofstrasse 1", "", "8001", "Zürich", "CH9300762011623852957", 0,
     "Zuerich"},
    {"GB IBAN without address", "", "", "", "", "", "GB29NWBK60161331926819", SEV_REC_ADDRESS,
     nullptr},
    {"German address, Swiss IBAN", "DE", "Hauptstr. 1", "", "10115", "Berlin",
     "CH9300762011623852957", 0, "Berlin"},
    {"Monaco by line 2", "mc", "", "98000 Monaco", "", "", "MC5811222000010123456789030", 0,
     "Monaco"},
    {"FR post code without town", "FR", "", "75001", "", "", kIbanFr, 0, nullptr},
    {"FR post code property without town", "FR", "", "", "75001", "", kIbanFr, 0, nullptr},
    {"AT country only", "AT", "", "", "", "", kIbanAt, 0, nullptr},
    {"town without country", "", "", "", "", "Wien", kIbanAt, 0, nullptr},
    {"AT town without street", "AT", "", "", "", "Graz", kIbanAt, 0, "Graz"},
    {"country as a name", "Schweiz", "", "", "8001", "Zuerich", kIbanDe, SEV_REC_COUNTRY, nullptr},
};

TEST(Formats, AddressRuleInEveryFormat) {
    for (const FormatCase& f : kFormats) {
        for (const AddressCase& c : kAddresses) {
            SCOPED_TRACE(std::string(f.format) + ": " + c.what);
            const bool debits = f.type[0] == 'L';
            const ScratchFolder dir("paylib");
            const std::string file = dir / "out.xml";
            Session session(f.init);
            const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
            ASSERT_EQ(OpenGroup(h, f.type, "01.03.2027", 0), 0);
            const std::pair<const char*, const char*> properties[] = {
                {"PostalAdrCountry", c.country}, {"PostalAdrLine1", c.line1},
                {"PostalAdrLine2", c.line2},     {"PostalAdrPostCode", c.postCode},
                {"PostalAdrTown", c.town},
            };
            for (const auto& [name, value] : properties) {
                if (*value) {
                    ASSERT_EQ(sevSEPA_SetProperty(name, value), 0);
                }
            }
            // With a BIC: outside the EEA it is required as well.
            const int32_t rc = debits ? AddDebit(h, "10", "Max", c.iban, kBicDe)
                                      : AddTransfer(h, "10", "Max", c.iban, kBicDe);
            EXPECT_EQ(rc, c.expected);
            if (rc != 0) continue;
            ASSERT_EQ(sevSEPA_FileEnd(h), 0);
            ASSERT_EQ(sevSEPA_CloseFile(h), 0);
            EXPECT_EQ(SchemaErrors(file, f.format), "");
            PainDoc doc(file);
            if (!c.townWritten) {
                EXPECT_EQ(doc.Count("//p:PstlAdr"), 0);
                continue;
            }
            EXPECT_EQ(doc.Count("//p:PstlAdr"), 1);
            EXPECT_EQ(doc.Str("//p:PstlAdr/p:TwnNm"), c.townWritten);
            EXPECT_EQ(doc.Str("//p:PstlAdr/p:Ctry").size(), 2u);
            EXPECT_EQ(doc.Count("//p:PstlAdr/p:AdrLine"), 0);
        }
    }
}

// The two forms of the BIC: the current formats take digits in the institution code
// (ISO 9362:2014); the formats of 2009 want letters there and refuse the locations their
// schema excludes. A BIC is refused where the format cannot carry it, for the party and
// for the initiator, and every file written validates.
struct BicCase {
    const char* bic;
    bool current;  // taken by pain.008.001.08 and pain.001.001.09
    bool older;    // taken by pain.008.001.02 and pain.001.001.03
};

const BicCase kBics[] = {
    {kBicDe, true, true},         {"BYLADEMM", true, true},  {"B9LADEM1001", true, false},
    {"1234DEFFXXX", true, false}, {"BYLADE0M", true, false}, {"BYLADE1M", true, false},
    {"BYLADEMO", true, false},    {"BYLADE2O", true, false}, {"BYLAD3M1", false, false},
};

TEST(Formats, BicFormOfEveryFormat) {
    for (const FormatCase& f : kFormats) {
        const bool older = std::string_view(f.format).ends_with(".02") ||
                           std::string_view(f.format).ends_with(".03");
        for (const BicCase& c : kBics) {
            SCOPED_TRACE(std::string(f.format) + ": " + c.bic);
            const bool taken = older ? c.older : c.current;
            const bool debits = f.type[0] == 'L';
            const ScratchFolder dir("paylib");
            const std::string file = dir / "out.xml";
            Session session(f.init);
            const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
            const int32_t group = OpenGroup(h, f.type, "01.03.2027", 0, c.bic);
            EXPECT_EQ(group, taken ? 0 : SEV_INIT_BIC);
            if (group != 0) {
                ASSERT_EQ(OpenGroup(h, f.type, "01.03.2027", 0), 0);
            }
            const int32_t rc = debits ? AddDebit(h, "10", "Max", kIbanDe, c.bic)
                                      : AddTransfer(h, "10", "Max", kIbanDe, c.bic);
            EXPECT_EQ(rc, taken ? 0 : SEV_REC_BIC);
            ASSERT_EQ(debits ? AddDebit(h, "5") : AddTransfer(h, "5"), 0);
            ASSERT_EQ(sevSEPA_FileEnd(h), 0);
            ASSERT_EQ(sevSEPA_CloseFile(h), 0);
            EXPECT_EQ(SchemaErrors(file, f.format), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, Formats, ::testing::ValuesIn(kFormats), [](const auto& info) {
    return kmdta::test::TestName(Describe(info.param));
});

TEST(Formats, MessageIdsDifferBetweenFiles) {
    const ScratchFolder dir("paylib");
    Session session;
    std::string ids[2];
    for (int i = 0; i < 2; ++i) {
        const std::string file = dir / ("f" + std::to_string(i) + ".xml");
        const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
        ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
        ASSERT_EQ(AddDebit(h, "1"), 0);
        ASSERT_EQ(sevSEPA_FileEnd(h), 0);
        ASSERT_EQ(sevSEPA_CloseFile(h), 0);
        ids[i] = PainDoc(file).Str("//p:MsgId");
    }
    EXPECT_NE(ids[0], ids[1]);
}

TEST(Formats, UnknownInitialisationWordFails) {
    EXPECT_EQ(sevDTA_Init("pain.008.001.99"), -1);
    EXPECT_EQ(sevSEPA_CreateFile("/tmp/x.xml", -1), -1);
}

}  // namespace
}  // namespace paylib_test
