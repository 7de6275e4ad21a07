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
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidIban(c.value), c.valid) << c.value;
        if (!c.valid) {
            EXPECT_NE(IbanProblem(c.value).find(c.reason), std::string::npos) << c.value;
        }
    }
}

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

TEST(BankIds, CreditorIdLeavesTheBusinessCodeOutOfTheCheck) {
    const Case cases[] = {
        {"DE98ZZZ09999999999", true, ""},
        {"DE98ABC09999999999", true, ""},  // another business code, same check digits
        {"DE98ZZZ09999999998", false, "Prüfziffern"},
        {"DE97ZZZ09999999999", false, "Prüfziffern"},
        {"DE98ZZZ0999999999", false, "ungültig"},
        {"", false, "leer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidCreditorId(c.value), c.valid) << c.value;
        if (!c.valid) {
            EXPECT_NE(CreditorIdProblem(c.value).find(c.reason), std::string::npos) << c.value;
        }
    }
}

TEST(BankIds, MakeIbanGivesTheCheckDigitsTheCheckAccepts) {
    EXPECT_EQ(MakeIban("DE", "120300000000202051"), "DE02120300000000202051");
    EXPECT_EQ(MakeIban("DE", "370400440532013000"), "DE89370400440532013000");
    EXPECT_TRUE(IsValidIban(MakeIban("AT", "1904300234573201")));
}

}  // namespace
}  // namespace kmdta::bankids
