// The tables of the payment standards against the registry's own examples, and the fault
// each kind of wrong identifier gets.
#include <gtest/gtest.h>

#include <string>

#include "standards/CreditorId.h"
#include "standards/Iban.h"
#include "standards/SepaCountries.h"

namespace standards {
namespace {

// The example IBAN the SWIFT registry gives for each SEPA country with an IBAN of its own.
constexpr const char* kRegistryExamples[] = {
    "AD1200012030200359100100",
    "AL47212110090000000235698741",
    "AT611904300234573201",
    "BE68539007547034",
    "BG80BNBG96611020345678",
    "CH9300762011623852957",
    "CY17002001280000001200527600",
    "CZ6508000000192000145399",
    "DE89370400440532013000",
    "DK5000400440116243",
    "EE382200221020145685",
    "ES9121000418450200051332",
    "FI2112345600000785",
    "FR1420041010050500013M02606",
    "GB29NWBK60161331926819",
    "GI75NWBK000000007099453",
    "GR1601101250000000012300695",
    "HR1210010051863000160",
    "HU42117730161111101800000000",
    "IE29AIBK93115212345678",
    "IS140159260076545510730339",
    "IT60X0542811101000000123456",
    "LI21088100002324013AA",
    "LT121000011101001000",
    "LU280019400644750000",
    "LV80BANK0000435195001",
    "MC5811222000010123456789030",
    "MD24AG000225100013104168",
    "ME25505000012345678951",
    "MK07250120000058984",
    "MT84MALT011000012345MTLCAST001S",
    "NL91ABNA0417164300",
    "NO9386011117947",
    "PL61109010140000071219812874",
    "PT50000201231234567890154",
    "RO49AAAA1B31007593840000",
    "SE4550000000058398257466",
    "SI56263300012039086",
    "SK3112000000198742637541",
    "SM86U0322509800000000270100",
    "VA59001123000012345678",
};

// For each example, CheckIban finds no fault, the two-letter prefix finds a structure, and that
// structure's country is a SEPA country.
TEST(Iban, EveryRegistryExampleOfASepaCountryPasses) {
    for (const char* iban : kRegistryExamples) {
        EXPECT_EQ(CheckIban(iban), IbanFault::None) << iban;
        // std::string(iban, 2) takes only the first two characters, the country code.
        const IbanStructure* s = FindIbanStructure(std::string(iban, 2));
        ASSERT_NE(s, nullptr) << iban;
        // Checking s->country rather than the prefix also tests that the structure found belongs
        // to the country that was asked for.
        EXPECT_TRUE(IsSepaCountry(s->country)) << iban;
    }
}

// A bad shape (a digit in the country code, lowercase letters, or only four characters) is a Form
// fault. A well-shaped IBAN with a wrong checksum is CheckDigits, even for the unknown country XX.
// A known country with the wrong total length is Length, a country that uses another country's
// IBANs is NoIban, and a valid IBAN outside SEPA is NotSepa.
TEST(Iban, FaultOfEachKind) {
    struct Case {
        const char* iban;
        IbanFault fault;
    };
    // The Bban cases have correct check digits, so only the account part breaks its country's
    // pattern.
    const Case cases[] = {
        {"DE1704416121634299141L", IbanFault::Bban},  // check digits fit, a letter in the account
        {"DE780441612163429914AB", IbanFault::Bban},
        {"GB18NWBK6016133192681X", IbanFault::Bban},
        {"AE070331234567890123456", IbanFault::NotSepa},
        {"BR1800360305000010009795493C1", IbanFault::NotSepa},
        {"SA0380000000608010167519", IbanFault::NotSepa},
        {"TR330006100519786457841326", IbanFault::NotSepa},
        {"JE90NWBK60161331926819", IbanFault::NoIban},  // Jersey keeps GB IBANs
        {"DE0212030000000020205", IbanFault::Length},
        {"DE03120300000000202051", IbanFault::CheckDigits},
        {"XX02120300000000202051", IbanFault::CheckDigits},
        {"D102120300000000202051", IbanFault::Form},
        {"de02120300000000202051", IbanFault::Form},  // callers give capitals
        {"DE02", IbanFault::Form},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckIban(c.iban), c.fault) << c.iban;
}

// In the registry notation, a count followed by "!" fixes the length, n means digits, a means
// capital letters and c means letters or digits. So "8!n10!n" needs exactly 18 digits: 17 or 19
// digits fail, and so does a letter. The c class still rejects a lowercase letter, and an empty
// pattern matches only an empty BBAN.
TEST(Iban, BbanPatterns) {
    struct Case {
        const char* pattern;
        const char* bban;
        bool matches;
    };
    const Case cases[] = {
        {"8!n10!n", "370400440532013000", true},
        {"8!n10!n", "37040044053201300", false},
        {"8!n10!n", "3704004405320130000", false},
        {"8!n10!n", "37040044053201300A", false},
        {"4!a6!n8!n", "NWBK60161331926819", true},
        {"4!a6!n8!n", "NWB160161331926819", false},
        {"4!a16!c", "AAAA1B31007593840000", true},
        {"4!a16!c", "AAAA1b31007593840000", false},
        {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesBban(c.pattern, c.bban), c.matches) << c.bban;
}

// In every case NeedsBic equals "SEPA and not EEA". That puts CH, GB, the microstates, the
// dependencies listed, AL and MD on the BIC side. Empty and lowercase codes are neither SEPA nor
// EEA.
TEST(SepaCountries, EeaAndTheCountriesThatNeedABic) {
    struct Case {
        const char* code;
        bool sepa, eea;
    };
    const Case cases[] = {
        {"DE", true, true},   {"AT", true, true},   {"NO", true, true},   {"LI", true, true},
        {"GP", true, true},   {"AX", true, true},   {"CH", true, false},  {"GB", true, false},
        {"MC", true, false},  {"SM", true, false},  {"AD", true, false},  {"VA", true, false},
        {"GI", true, false},  {"JE", true, false},  {"PM", true, false},  {"AL", true, false},
        {"MD", true, false},  {"US", false, false}, {"TR", false, false}, {"", false, false},
        {"de", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSepaCountry(c.code), c.sepa) << c.code;
        EXPECT_EQ(IsInEea(c.code), c.eea) << c.code;
        EXPECT_EQ(NeedsBic(c.code), c.sepa && !c.eea) << c.code;
    }
}

// The three letters after the check digits are a business code that is not validated, so ABC
// passes like ZZZ. Germany requires 18 characters and digits in the national part, each checked
// only once the check digits fit. Italy has no national rule, so only its check digits decide.
// Blanks or a cut-off id are Form faults.
TEST(CreditorId, CountryRulesAndTheGenericCheck) {
    struct Case {
        const char* id;
        CreditorIdFault fault;
    };
    const Case cases[] = {
        {"DE98ZZZ09999999999", CreditorIdFault::None},
        {"DE98ABC09999999999", CreditorIdFault::None},  // own business code
        {"AT61ZZZ01234567890", CreditorIdFault::None},
        {"DE18ZZZ0999999999", CreditorIdFault::Length},     // check digits fit, 17 characters
        {"DE32ZZZABCDEFGHIJK", CreditorIdFault::National},  // check digits fit, letters
        {"DE97ZZZ09999999999", CreditorIdFault::CheckDigits},
        {"DE98 ZZZ 09999999999", CreditorIdFault::Form},  // callers take the blanks out
        {"DE98ZZZ", CreditorIdFault::Form},
        {"IT66ZZZA1B2C3D4E5F6G7H8", CreditorIdFault::None},  // no rule: check digits only
        {"IT67ZZZA1B2C3D4E5F6G7H8", CreditorIdFault::CheckDigits},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckCreditorId(c.id), c.fault) << c.id;
}

}  // namespace
}  // namespace standards
