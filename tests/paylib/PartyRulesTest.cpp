// Who may be paid: a party or own account in a SEPA country outside the EEA needs a BIC,
// and a German IBAN's BIC must be the one the bank data holds for its bank code. What the
// library refuses it explains through sevSEPA_LastRefusal.
#include <gtest/gtest.h>

#include "PaylibTestSupport.h"

namespace paylib_test {
namespace {

// One way of paying: the group type passed to FileInit, the instrument number, the pain format the
// file must validate against, and the local instrument expected in it.
struct Instrument {
    const char* type;
    int32_t instrument;  // 1: B2B
    const char* format;
    // nullptr for transfers, which never read this field.
    const char* localInstrument;  // written for direct debits
};

// Direct debits as CORE and B2B in pain.008, and credit transfers in pain.001; every party rule is
// run for all three.
constexpr Instrument kInstruments[] = {
    {"L", 0, "pain.008.001.08", "CORE"},
    {"L", 1, "pain.008.001.08", "B2B"},
    {"G", 0, "pain.001.001.09", nullptr},
};

struct Party {
    const char* what;
    const char* iban;
    const char* country;          // of the address
    const char* bic;              // a valid one of that country, written when given
    const char* needsBicBecause;  // nullptr: the BIC may be left out
};

// IBAN-only (no bank data is loaded, so a German IBAN gets no BIC either).
constexpr Party kParties[] = {
    {"Switzerland", "CH9300762011623852957", "CH", "UBSWCHZH80A", "Konto in CH"},
    {"United Kingdom", "GB29NWBK60161331926819", "GB", "NWBKGB2LXXX", "Konto in GB"},
    {"Monaco", "MC5811222000010123456789030", "MC", "AGRIMCM1XXX", "Konto in MC"},
    {"San Marino", "SM86U0322509800000000270100", "SM", "BSDISMSDXXX", "Konto in SM"},
    {"Andorra", "AD1200012030200359100100", "AD", "BACAADADXXX", "Konto in AD"},
    {"Vatican", "VA59001123000012345678", "VA", "IOPRVAVXXXX", "Konto in VA"},
    {"Gibraltar", "GI75NWBK000000007099453", "GI", "NWBKGIGIXXX", "Konto in GI"},
    {"German account, Swiss address", kIbanDe, "CH", kBicDe, "Anschrift in CH"},
    {"German account, address in Jersey", kIbanDe, "JE", kBicDe, "Anschrift in JE"},
    {"Austria", kIbanAt, "AT", "BKAUATWWXXX", nullptr},
    {"German account, address in the USA", kIbanDe, "US", kBicDe, nullptr},
    {"Austrian account, German address", kIbanAt, "DE", "BKAUATWWXXX", nullptr},
};

// Runs 3 instruments × 12 parties × BIC given or not, each combination in its own folder and
// session so no state carries over between runs.
TEST(PartyRules, BicOutsideTheEeaForEveryInstrument) {
    for (const Instrument& in : kInstruments) {
        for (const Party& p : kParties) {
            for (const bool bicGiven : {false, true}) {
                SCOPED_TRACE(std::string(in.format) + " " + (in.instrument ? "B2B " : "") + p.what +
                             (bicGiven ? " with BIC" : " without BIC"));
                // Type "L" means direct debits; only those get a creditor id, the debtor-agent
                // path and the local instrument check.
                const bool debits = in.type[0] == 'L';
                const ScratchFolder dir("paylib");
                const std::string file = dir / "out.xml";
                Session session;
                const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
                // The own account is the valid German one, so only the party's data can cause a
                // refusal.
                ASSERT_EQ(
                    sevSEPA_FileInit(h, in.type, "Verein", "", kOwnIban, kOwnBic, "", "01.03.2027",
                                     in.instrument, 0, debits ? kCreditorId : ""),
                    0);
                ASSERT_EQ(sevSEPA_SetProperty("PostalAdrCountry", p.country), 0);
                // A town is set together with the country, so a party outside the EEA is not
                // refused for an incomplete address, which would hide the BIC rule.
                ASSERT_EQ(sevSEPA_SetProperty("PostalAdrTown", "Ort"), 0);
                const char* bic = bicGiven ? p.bic : "";
                const int32_t rc = debits ? AddDebit(h, "10", "Max", p.iban, bic)
                                          : AddTransfer(h, "10", "Max", p.iban, bic);
                // A party that needs a BIC but has none gets SEV_REC_BIC_REQUIRED. The refusal
                // names whether the account or the address caused it. No file is finished in that
                // case.
                if (p.needsBicBecause && !bicGiven) {
                    EXPECT_EQ(rc, SEV_REC_BIC_REQUIRED);
                    EXPECT_STREQ(sevSEPA_LastRefusal(), p.needsBicBecause);
                    continue;
                }
                EXPECT_EQ(rc, 0);
                // An accepted record leaves no refusal text behind.
                EXPECT_STREQ(sevSEPA_LastRefusal(), "");
                ASSERT_EQ(sevSEPA_FileEnd(h), 0);
                ASSERT_EQ(sevSEPA_CloseFile(h), 0);
                EXPECT_EQ(SchemaErrors(file, in.format), "");
                PainDoc doc(file);
                const std::string agent = debits ? "//p:DbtrAgt" : "//p:CdtrAgt";
                // The agent's BIC is exactly what was given, and empty without one, because no
                // bank data is loaded from which a BIC could be filled in.
                EXPECT_EQ(doc.Str(agent + "//p:BICFI"), bic);
                if (debits) {
                    EXPECT_EQ(doc.Str("//p:LclInstrm/p:Cd"), in.localInstrument);
                }
            }
        }
    }
}

// The group's own account: the same rule, by the IBAN's country.
TEST(PartyRules, OwnAccountOutsideTheEeaNeedsItsBic) {
    struct Case {
        const char* iban;
        const char* bic;
        int32_t expected;
    };
    // Swiss and British own accounts without a BIC are refused; a Swiss account with its BIC and
    // an Austrian one without a BIC are accepted.
    const Case cases[] = {
        {"CH9300762011623852957", "", SEV_INIT_BIC_REQUIRED},
        {"CH9300762011623852957", "UBSWCHZH80A", 0},
        {"GB29NWBK60161331926819", "", SEV_INIT_BIC_REQUIRED},
        {kIbanAt, "", 0},
    };
    // Each case is run with each of the three instruments, so the own-account rule is shown for
    // debits and for transfers alike.
    for (const Instrument& in : kInstruments) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(in.format) + " " + c.iban + " " + c.bic);
            const bool debits = in.type[0] == 'L';
            const ScratchFolder dir("paylib");
            const std::string file = dir / "out.xml";
            Session session;
            const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
            const int32_t rc =
                sevSEPA_FileInit(h, in.type, "Verein", "", c.iban, c.bic, "", "01.03.2027",
                                 in.instrument, 0, debits ? kCreditorId : "");
            EXPECT_EQ(rc, c.expected);
            // A refused group leaves nothing to write, so only accepted ones go on to a record,
            // the end of the file and the schema check.
            if (rc != 0) continue;
            ASSERT_EQ(debits ? AddDebit(h, "1") : AddTransfer(h, "1"), 0);
            ASSERT_EQ(sevSEPA_FileEnd(h), 0);
            ASSERT_EQ(sevSEPA_CloseFile(h), 0);
            EXPECT_EQ(SchemaErrors(file, in.format), "");
        }
    }
}

// Bank data that knows 37040044 (COBADEFFXXX) and 12030000 (BYLADEM1001).
class WithBankData : public ::testing::Test {
protected:
    // Runs after session_ has started the library, because fixture members are built before SetUp;
    // the path is set last, once all three files exist.
    void SetUp() override {
        std::ofstream(dir_ / "BIC.DAT") << "37040044\tCOBADEFFXXX\n12030000\tBYLADEM1001\n";
        std::ofstream(dir_ / "BINFO.DAT") << "37040044\tCommerzbank\t50447\tKoeln\tCommerzbank\n";
        // Written empty so the file exists without adding any bank codes.
        std::ofstream(dir_ / "BLZ.DAT") << "";
        sevDTA_BLZSetPath(dir_.path().c_str());  // what the files hold is read
    }
    const ScratchFolder dir_{"paylib"};
    Session session_;
};

struct BicCase {
    const char* what;
    const char* iban;
    const char* bic;
    const char* refusal;  // nullptr: accepted
};

// The accepted cases show that only the first eight characters must match the bank data's BIC, so
// a branch code or its absence does not matter. Blanks and lower case are normalised before the
// comparison. Bank codes the data does not know, and IBANs from other countries, are not compared.
const BicCase kBicCases[] = {
    {"the bank data's BIC", "DE89370400440532013000", "COBADEFFXXX", nullptr},
    {"its eight-character form", "DE89370400440532013000", "COBADEFF", nullptr},
    {"another branch of the institution", "DE89370400440532013000", "COBADEFF380", nullptr},
    {"none: the bank data's is taken", "DE89370400440532013000", "", nullptr},
    {"another bank's", "DE89370400440532013000", "DEUTDEFFXXX",
     "für die Bankleitzahl 37040044 ist COBADEFFXXX hinterlegt"},
    {"another bank's, given in lower case with blanks", "DE89 3704 0044 0532 0130 00", "deut deff",
     "für die Bankleitzahl 37040044 ist COBADEFFXXX hinterlegt"},
    {"a bank code the bank data does not know", "DE02500105170137075030", "DEUTDEFFXXX", nullptr},
    {"an Austrian IBAN is not compared", kIbanAt, "DEUTDEFFXXX", nullptr},
};

// Each BIC case is run as a record's party and as the group's own account, in both a debit and a
// transfer group, and must give the same refusal text everywhere.
TEST_F(WithBankData, GermanIbanTakesOnlyTheBicOfItsBankCode) {
    for (const BicCase& c : kBicCases) {
        SCOPED_TRACE(c.what);
        // The party of a record.
        const std::string file = dir_ / "f.xml";
        int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
        // The group uses kOwnBic, which matches the bank data for its IBAN, so the group itself is
        // always accepted.
        ASSERT_EQ(OpenGroup(h, "L", "01.03.2027", 0), 0);
        // A record is refused with SEV_REC_BIC, while the own account in the loop below is refused
        // with SEV_INIT_BIC.
        EXPECT_EQ(AddDebit(h, "1", "Max", c.iban, c.bic), c.refusal ? SEV_REC_BIC : 0);
        EXPECT_STREQ(sevSEPA_LastRefusal(), c.refusal ? c.refusal : "");
        // Only accepted records produce a file that can be ended and checked against the schema.
        if (!c.refusal) {
            ASSERT_EQ(sevSEPA_FileEnd(h), 0);
            EXPECT_EQ(SchemaErrors(file, "pain.008.001.08"), "");
        }
        // Closed in every case, so that the next case can create f.xml again.
        sevSEPA_CloseFile(h);

        // The own account of a group, with both instruments.
        for (const char* type : {"L", "G"}) {
            h = sevSEPA_CreateFile((dir_ / "g.xml").c_str(), -1);
            const bool debits = *type == 'L';
            EXPECT_EQ(sevSEPA_FileInit(h, type, "Verein", "", c.iban, c.bic, "", "01.03.2027", 0, 0,
                                       debits ? kCreditorId : ""),
                      c.refusal ? SEV_INIT_BIC : 0);
            EXPECT_STREQ(sevSEPA_LastRefusal(), c.refusal ? c.refusal : "");
            sevSEPA_CloseFile(h);
        }
    }
}

// When no BIC is given, the BIC stored for the IBAN's bank code 37040044 is written as the
// creditor agent's BIC.
TEST_F(WithBankData, BankDataBicIsWrittenWhenNoneIsGiven) {
    const std::string file = dir_ / "f.xml";
    const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
    ASSERT_EQ(OpenGroup(h, "G", "01.03.2027", 0), 0);
    ASSERT_EQ(AddTransfer(h, "1", "Max", "DE89370400440532013000", ""), 0);
    ASSERT_EQ(sevSEPA_FileEnd(h), 0);
    ASSERT_EQ(sevSEPA_CloseFile(h), 0);
    EXPECT_EQ(SchemaErrors(file, "pain.001.001.09"), "");
    EXPECT_EQ(PainDoc(file).Str("//p:CdtrAgt//p:BICFI"), "COBADEFFXXX");
}

// The account part of an IBAN and its country: the refusal says what is wrong.
TEST(PartyRules, IbanRefusalsSayWhy) {
    struct Case {
        const char* iban;
        int32_t code;
        const char* why;
    };
    // The text is empty where the code alone already says what is wrong, such as a wrong length or
    // wrong check digits.
    const Case cases[] = {
        {"DE1704416121634299141L", SEV_REC_IBAN,
         "die Kontonummer passt nicht zum Aufbau einer IBAN aus DE"},
        {"DE0212030000000020205", SEV_REC_IBAN, ""},  // length: the code says it all
        {"AE070331234567890123456", SEV_REC_NOT_SEPA, "AE gehört nicht dazu"},
        {"DE03120300000000202051", SEV_REC_IBAN, ""},  // check digits: nothing to add
    };
    const ScratchFolder dir("paylib");
    Session session;
    const int32_t h = sevSEPA_CreateFile((dir / "f.xml").c_str(), -1);
    ASSERT_EQ(OpenGroup(h, "G", "01.03.2027", 0), 0);
    for (const Case& c : cases) {
        // The cases share one group, so a refusal must come from the record alone and must not
        // affect the group.
        EXPECT_EQ(AddTransfer(h, "1", "Max", c.iban, ""), c.code) << c.iban;
        EXPECT_STREQ(sevSEPA_LastRefusal(), c.why) << c.iban;
    }
    // An accepted record, and the end of the library, leave nothing to explain.
    ASSERT_EQ(AddTransfer(h, "1", "Max", "AE070331234567890123456", ""), SEV_REC_NOT_SEPA);
    ASSERT_EQ(AddTransfer(h, "1"), 0);
    EXPECT_STREQ(sevSEPA_LastRefusal(), "");
}

}  // namespace
}  // namespace paylib_test
