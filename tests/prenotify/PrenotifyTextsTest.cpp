// What the pre-notifications make of a payer's name and of an amount.
#include <gtest/gtest.h>

#include "prenotify/Letters.h"
#include "prenotify/Money.h"

namespace {

using kmdta::prenotify::LetterFileName;

// The expected names show the rules. The number gets three digits, then a blank and the payer.
// Characters unfit for a file name (/, \, line breaks, tabs, quotes, <, >, *, ?, | and :) each
// become an underscore, so no separator is left that could lead out of the folder. An empty payer
// drops the blank as well ("001.pdf").
TEST(LetterFileName, NamesAreMadeFitForAFileAndNeverLeaveTheFolder) {
    const struct {
        const char* payer;
        const char* file;
    } cases[] = {
        {"Hanna Krüger", "001 Hanna Krüger.pdf"},
        {"Müller/Schmidt GbR", "001 Müller_Schmidt GbR.pdf"},
        {"../../etc/passwd", "001 .._.._etc_passwd.pdf"},
        {"..", "001 ...pdf"},
        {"Zeile\nzwei\tTab", "001 Zeile_zwei_Tab.pdf"},
        {"\"Fa.\" <A*B>?|:", "001 _Fa._ _A_B____.pdf"},
        {"", "001.pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(LetterFileName(1, c.payer), c.file) << c.payer;
    EXPECT_EQ(LetterFileName(123, "X"), "123 X.pdf");
    // A long name is cut on a whole character, far below the limit of a file name.
    std::string sLong;
    // A hundred "ü" are 200 bytes in UTF-8. The expected name keeps the first 120 bytes, which is
    // exactly 60 whole two-byte characters, so no character is split.
    for (int i = 0; i < 100; ++i) sLong += "ü";
    const std::string sFile = LetterFileName(2, sLong);
    EXPECT_EQ(sFile, "002 " + sLong.substr(0, 120) + ".pdf");
}

// The form is thousands points, a decimal comma, a blank and €, and a negative amount keeps its
// minus in front: -123456 cents gives "-1.234,56 €".
TEST(EuroText, GermanFormWithThousands) {
    const struct {
        std::int64_t cents;
        const char* text;
    } cases[] = {{5, "0,05 €"},
                 {6000, "60,00 €"},
                 {123456, "1.234,56 €"},
                 {100000000, "1.000.000,00 €"},
                 {-123456, "-1.234,56 €"}};
    for (const auto& c : cases) EXPECT_EQ(kmdta::prenotify::EuroText(c.cents), c.text);
}

TEST(CentsOf, OnlyAmountsTheRunSendsAreAnnounced) {
    using host::Variant;
    EXPECT_EQ(kmdta::prenotify::CentsOf(Variant(host::Currency::FromCents(4990))), 4990);
    EXPECT_EQ(kmdta::prenotify::CentsOf(Variant("12,50")), 1250);
    // Each of these must give no amount: an empty Variant, zero, a negative amount, Currency with
    // raw value 1, and text that is not a number.
    for (const Variant& v :
         {Variant(), Variant(host::Currency::FromCents(0)),
          Variant(host::Currency::FromCents(-100)), Variant(host::Currency{1}), Variant("zwölf")})
        EXPECT_FALSE(kmdta::prenotify::CentsOf(v)) << v.ToText();
}

}  // namespace
