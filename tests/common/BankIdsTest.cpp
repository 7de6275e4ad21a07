// Check digits of IBAN, BIC and creditor identifier.
#include <gtest/gtest.h>

#include "common/BankIds.h"

namespace kmdta::bankids {
namespace {

struct Case {
    const char* value;
    bool valid;
    const char* reason;  // part of the reason when invalid
};

// The IBAN rows cover spaced and lower-case input, a swapped digit pair, a wrong length, a bad
// country prefix, separators inside the text and empty input. They also include a malformed body
// and country codes that are refused even when the number itself is well formed.
TEST(BankIds, Iban) {
    const Case cases[] = {
        {"DE02120300000000202051", true, ""},
        {"de02 1203 0000 0000 2020 51", true, ""},  // printed form, lower case
        {"AT611904300234573201", true, ""},
        {"NL91ABNA0417164300", true, ""},
        {"DE02120300000000202015", false, "Prüfziffern"},  // two digits swapped
        {"DE0212030000000020205", false, "hat 21 Stellen"},
        {"D102120300000000202051", false, "keine IBAN"},
        {"DE02-1203-0000-0000-2020-51", false, "keine IBAN"},
        {"", false, "leer"},
        {"CH9300762011623852957", true, ""},
        {"DE1704416121634299141L", false, "Aufbau einer IBAN aus DE"},
        {"AE070331234567890123456", false, "nicht zum SEPA-Raum"},
        {"TR330006100519786457841326", false, "nicht zum SEPA-Raum"},
        {"JE90NWBK60161331926819", false, "keine eigene IBAN"},
    };
    // Every row checks both entry points: the boolean result, and, only for invalid rows, the
    // explaining text. The two functions must therefore agree on each input.
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidIban(c.value), c.valid) << c.value;
        if (!c.valid) {
            EXPECT_NE(IbanProblem(c.value).find(c.reason), std::string::npos) << c.value;
        }
    }
}

// BIC rows accept 8- and 11-character codes in either case. A 7-character code fails on its
// length, and a digit among the country letters fails as invalid.
TEST(BankIds, Bic) {
    const Case cases[] = {
        {"BYLADEM1001", true, ""},          {"COBADEFF", true, ""},
        {"cobadeffxxx", true, ""},          {"PBNKDEF", false, "8 oder 11"},
        {"COBA1EFFXXX", false, "ungültig"}, {"", false, "leer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidBic(c.value), c.valid) << c.value;
        if (!c.valid) {
            EXPECT_NE(BicProblem(c.value).find(c.reason), std::string::npos) << c.value;
        }
    }
}

// The first two rows differ only in the three letters after the check digits, and both pass, so
// those letters must stay out of the check-digit calculation. Changing the final digit or the
// check digits makes the check fail.
TEST(BankIds, CreditorIdLeavesTheBusinessCodeOutOfTheCheck) {
    const Case cases[] = {
        {"DE98ZZZ09999999999", true, ""},
        {"DE98ABC09999999999", true, ""},  // another business code, same check digits
        {"DE98ZZZ09999999998", false, "Prüfziffern"},
        {"DE97ZZZ09999999999", false, "Prüfziffern"},
        {"DE98ZZZ0999999999", false, "ungültig"},
        {"", false, "leer"},
        {"DE98 ZZZ 09999999999", true, ""},         // as printed on the Bundesbank's letter
        {"DE18ZZZ0999999999", false, "ungültig"},   // check digits fit, one digit short
        {"DE32ZZZABCDEFGHIJK", false, "ungültig"},  // check digits fit, letters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidCreditorId(c.value), c.valid) << c.value;
        if (!c.valid) {
            EXPECT_NE(CreditorIdProblem(c.value).find(c.reason), std::string::npos) << c.value;
        }
    }
}

// The BIC of an own account may be left out inside the EEA only.
TEST(BankIds, AccountBicOutsideTheEeaIsRequired) {
    // A null reason means AccountBicProblem must return empty text; otherwise the returned text
    // must contain the reason.
    struct AccountCase {
        const char* iban;
        const char* bic;
        const char* reason;  // nullptr: no problem
    };
    // An empty BIC passes for DE and AT accounts but not for CH and GB ones, and giving a BIC
    // clears the CH problem. A 4-character BIC is still rejected for its length even for an
    // account inside the EEA.
    const AccountCase cases[] = {
        {"DE02120300000000202051", "", nullptr},
        {"AT611904300234573201", "", nullptr},
        {"CH9300762011623852957", "", "Konto in CH (außerhalb des EWR) ist die BIC Pflicht"},
        {"GB29NWBK60161331926819", "", "Konto in GB"},
        {"CH9300762011623852957", "UBSWCHZH80A", nullptr},
        {"DE02120300000000202051", "BYLA", "8 oder 11"},
    };
    for (const auto& c : cases) {
        const std::string problem = AccountBicProblem(c.iban, c.bic);
        if (!c.reason) {
            EXPECT_EQ(problem, "") << c.iban << " " << c.bic;
        } else {
            EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        }
    }
}

// MakeIban takes a country code and the account part and returns the complete IBAN with its check
// digits filled in. The DE rows pin exact results, and the AT row checks that the output passes
// IsValidIban.
TEST(BankIds, MakeIbanGivesTheCheckDigitsTheCheckAccepts) {
    EXPECT_EQ(MakeIban("DE", "120300000000202051"), "DE02120300000000202051");
    EXPECT_EQ(MakeIban("DE", "370400440532013000"), "DE89370400440532013000");
    EXPECT_TRUE(IsValidIban(MakeIban("AT", "1904300234573201")));
}

}  // namespace
}  // namespace kmdta::bankids
