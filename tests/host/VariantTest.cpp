#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "host/AutomationError.h"
#include "host/Variant.h"

using host::Currency;
using host::Date;
using host::Variant;

// Currency shows two decimals from its scaled value: 12345600 / 10000 gives "1234,56", and -50000
// gives "-5,00". A whole number shows no thousands grouping. A date shows a time only when it has
// one, and true reads "Wahr".
TEST(Variant, TextOfEachTypeFollowsTheGermanLocale) {
    struct Case {
        Variant value;
        const char* text;
    } cases[] = {
        {Variant(), ""},
        {Variant(host::Null{}), ""},
        {Variant(12.5), "12,5"},
        {Variant(-0.05), "-0,05"},
        {Variant(1234), "1234"},
        {Variant(Currency{12345600}), "1234,56"},
        {Variant(Currency::FromCents(5)), "0,05"},
        {Variant(Currency{-50000}), "-5,00"},
        {Variant(Date::FromParts(2024, 3, 5)), "05.03.2024"},
        {Variant(Date::FromParts(2024, 3, 5, 14, 7, 9)), "05.03.2024 14:07:09"},
        {Variant(true), "Wahr"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.ToText(), c.text);
}

// The one rule for numbers and amounts given as text (docs/host-database.md has the same table).
TEST(Variant, TextReadsAsNumberByOneRule) {
    // The cases show how dots are read. "1.500" is 1500, but "0.125" and "1234.56" are decimals.
    // Dots used as thousands groups may be followed by a decimal comma, but a dot after a comma is
    // refused. An exponent works with a comma decimal ("1,5E3") but not after grouping dots
    // ("1.000e3"). Spaces around the text and a leading sign are accepted; a trailing separator is
    // refused.
    struct Case {
        const char* text;
        std::optional<double> number;  // nullopt: refused
        std::int64_t scaled = 0;       // the currency, value * 10000
    } cases[] = {
        {"12,5", 12.5, 125000},
        {"12,50", 12.5, 125000},
        {"1.000", 1000.0, 10000000},
        {"1.500", 1500.0, 15000000},
        {"1.000,50", 1000.5, 10005000},
        {"1.234.567,89", 1234567.89, 12345678900},
        {"12.345.678", 12345678.0, 123456780000},
        {"12.5", 12.5, 125000},
        {"1234.56", 1234.56, 12345600},
        {"0.125", 0.125, 1250},
        {"1234", 1234.0, 12340000},
        {" 7 ", 7.0, 70000},
        {"-3", -3.0, -30000},
        {"+1.000,5", 1000.5, 10005000},
        {",5", 0.5, 5000},
        {"1,5E3", 1500.0, 15000000},
        {"2e-2", 0.02, 200},
        {"0,00005", 0.00005, 1},  // the fifth decimal rounds the currency
        {"12,", std::nullopt},
        {"1.00,5", std::nullopt},
        {"1,234.56", std::nullopt},
        {"1.23.4", std::nullopt},
        {"1,2,3", std::nullopt},
        {"0.500.000", std::nullopt},
        {"1.000e3", std::nullopt},
        {"12.", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Variant v(c.text);
        // Accepted text must give the same value through both conversions, the currency exact to
        // its scale.
        if (c.number) {
            EXPECT_DOUBLE_EQ(v.ToDouble(), *c.number);
            EXPECT_EQ(v.ToCurrency().scaled, c.scaled);
            continue;
        }
        // The unary + turns each captureless lambda into a plain function pointer, so both share
        // one type and fit in one initializer list.
        for (auto convert : {+[](const Variant& x) { (void)x.ToDouble(); },
                             +[](const Variant& x) { (void)x.ToCurrency(); }}) {
            try {
                convert(v);
                // ADD_FAILURE records the failure without leaving the loop, so the other
                // conversion is still tried.
                ADD_FAILURE() << "not refused";
            } catch (const host::AutomationError& e) {
                EXPECT_EQ(e.number(), 13);
                // The message shows the text as given.
                EXPECT_NE(e.description().find(std::string("\"") + c.text + "\""),
                          std::string::npos)
                    << e.description();
            }
        }
    }
}

// Text to currency is exact: no binary rounding on the way.
TEST(Variant, TextToCurrencyIsExact) {
    // Text is scaled digit by digit: "4999,995" becomes exactly 49999950.
    EXPECT_EQ(Variant("999999999,99").ToCurrency().scaled, 9999999999900);
    EXPECT_EQ(Variant("4999,995").ToCurrency().scaled, 49999950);
    // 922337203685477,5807 times 10000 is INT64_MAX, the largest currency there is; one
    // ten-thousandth more is refused.
    EXPECT_EQ(Variant("922337203685477,5807").ToCurrency().scaled, INT64_MAX);
    EXPECT_THROW((void)Variant("922337203685477,5808").ToCurrency(), host::AutomationError);
}

TEST(Date, RoundTripsThroughPartsAndFormats) {
    Date d = Date::FromParts(2024, 2, 29, 23, 59, 58);
    auto p = d.Split();
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.minute, 59);
    EXPECT_EQ(p.second, 58);
    EXPECT_EQ(d.Format("yyyy-MM-dd_hh-mm-ss"), "2024-02-29_23-59-58");
    // Years below 1000 are written with four digits, zero-padded.
    EXPECT_EQ(Date::FromParts(987, 3, 1, 8, 5, 7).Format("dd.MM.yyyy hh:mm:ss"),
              "01.03.0987 08:05:07");
    // Serial 0 is 30 December 1899; the serial counts days from there.
    EXPECT_DOUBLE_EQ(Date::FromParts(1899, 12, 30).serial, 0.0);
    EXPECT_NE(Date::FromParts(2024, 3, 1, 8), Date::FromParts(2024, 3, 1, 9));
}

// ParseDate reports failure for trailing text and for dates the calendar lacks. 1900 has no 29
// February because it is a century; 2000 has one because it is divisible by 400.
TEST(Date, ParsesTheHostsTextForms) {
    Date d;
    ASSERT_TRUE(host::ParseDate("05.03.2024", d));
    EXPECT_EQ(d, Date::FromParts(2024, 3, 5));
    ASSERT_TRUE(host::ParseDate("2024-03-05", d));
    EXPECT_EQ(d, Date::FromParts(2024, 3, 5));
    ASSERT_TRUE(host::ParseDate("05.03.2024 14:07", d));
    EXPECT_EQ(d, Date::FromParts(2024, 3, 5, 14, 7));
    ASSERT_TRUE(host::ParseDate("29.02.2000", d));  // a leap year, though a century
    EXPECT_EQ(d, Date::FromParts(2000, 2, 29));
    for (const char* bad : {"31.02.2024", "29.02.2023", "29.02.1900", "31.04.2024", "2024-13-01",
                            "morgen", "05.03.2024x"})
        EXPECT_FALSE(host::ParseDate(bad, d)) << bad;
}

// A value beyond the range of the target type is an overflow (error 6), never a value of
// another size; the last values inside the range still convert.
TEST(Variant, ConversionsBeyondTheRangeOverflow) {
    // Each entry pairs a label with a captureless lambda that becomes a void(*)(). A call must
    // throw, and the loop reports by label any call that returns.
    const std::pair<const char*, void (*)()> kBeyond[] = {
        {"ToLong 1e19", [] { (void)Variant(1e19).ToLong(); }},
        {"ToLong -1e19", [] { (void)Variant(-1e19).ToLong(); }},
        {"ToCurrency 1e15", [] { (void)Variant(1e15).ToCurrency(); }},
        {"ToCurrency whole 1e15", [] { (void)Variant(1000000000000000LL).ToCurrency(); }},
        {"ToCurrency text 1e20", [] { (void)Variant("100000000000000000000").ToCurrency(); }},
        {"ToDate 3e6", [] { (void)Variant(3e6).ToDate(); }},
        {"ToDate -7e5", [] { (void)Variant(-7e5).ToDate(); }},
        {"ToDate 1e20", [] { (void)Variant(1e20).ToDate(); }},
        {"Split 1e20", [] { (void)Date{1e20}.Split(); }},
        {"ToText of a date 1e20", [] { (void)Variant(Date{1e20}).ToText(); }},
    };
    for (const auto& [what, convert] : kBeyond) {
        try {
            convert();
            ADD_FAILURE() << what << ": no error";
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::Overflow) << what;
        }
    }
    // The inside values mark the range ends. Whole 922337203685477 scales to 9223372036854770000,
    // still an int64, and 9e14 fits as well. Serial 2958465 is 31.12.9999, the last date that
    // converts, and 1 January 100 still formats.
    EXPECT_EQ(Variant(922337203685477LL).ToCurrency().scaled, 9223372036854770000LL);
    EXPECT_EQ(Variant(9e14).ToCurrency().scaled, 9000000000000000000LL);
    EXPECT_EQ(Variant(-9.2e18).ToLong(), -9200000000000000000LL);
    EXPECT_EQ(Variant(2958465.0).ToDate(), Date::FromParts(9999, 12, 31));
    EXPECT_EQ(Variant(Date::FromParts(9999, 12, 31, 23, 59, 59)).ToText(), "31.12.9999 23:59:59");
    EXPECT_EQ(Variant(Date::FromParts(100, 1, 1)).ToText(), "01.01.0100");
}

// A double far beyond everyday values is written without exponent, with every digit.
TEST(Variant, LargeNumbersKeepEveryDigitInTheirText) {
    // 1e300 prints as its 301 integer digits rather than in exponent form.
    EXPECT_EQ(Variant(1e300).ToText().size(), 301u);
    // The digits are those of the double closest to 1e300, hence "...52" rather than zeros.
    EXPECT_EQ(Variant(-1e300).ToText().substr(0, 20), "-1000000000000000052");
}
