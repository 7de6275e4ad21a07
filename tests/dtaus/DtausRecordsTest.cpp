// Field positions of the A, C and E records, amounts, sums and the umlaut rule.
#include <gtest/gtest.h>

#include "dtaus/Amount.h"
#include "dtaus/ConvertUmlauts.h"
#include "dtaus/DtausRecords.h"
#include "host/Windows1252.h"

namespace kmdta::dtaus {
namespace {

using host::FromWindows1252;
using host::ToWindows1252;

// The account text has blanks around it; the A record shows it as "0532013000", trimmed and
// zero-filled to 10 places.
const Auftraggeber kAuftraggeber{"37040044", "Müller & Söhne Großhandel GmbH", " 532013000 "};
// The amount is in cents: 123456 appears as "00000123456" in the C record.
const CEntry kEntry{"50010517", "12345678",      "Jürgen Weiß",
                    123456,     "Rechnung 4711", "Kundennr. 0815"};
// Appears in the A record as day, month and two-digit year at position 51, and as day, month and
// four-digit year at position 96.
const host::Date kToday = host::Date::FromParts(2024, 3, 5);

struct FieldCase {
    int pos;  // from 1, as the record layout counts
    int len;
    std::string expected;  // Windows-1252
};

// Checks that a block is 128 bytes and that the listed fields cover it from position 1 to 128,
// with no gap or overlap, each holding its expected text.
void ExpectFields(const std::string& block, const std::vector<FieldCase>& fields) {
    ASSERT_EQ(block.size(), 128u);
    int next = 1;
    for (const auto& f : fields) {
        // `next` is where the previous field ended plus one, so a case list with a missing or
        // overlapping field fails here.
        EXPECT_EQ(f.pos, next) << "gap or overlap before position " << f.pos;
        ASSERT_EQ(f.expected.size(), static_cast<size_t>(f.len)) << "case at " << f.pos;
        EXPECT_EQ(block.substr(static_cast<size_t>(f.pos - 1), static_cast<size_t>(f.len)),
                  f.expected)
            << "field at position " << f.pos;
        next = f.pos + f.len;
    }
    // 129 because the last field must end at position 128.
    EXPECT_EQ(next, 129) << "the fields must fill the block";
}

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST(DtausRecords, ARecordFields) {
    // The name becomes "Mueller & Soehne Grosshande" at 27 positions: the umlauts expand first and
    // the rest of the name is cut.
    ExpectFields(ARecord(kAuftraggeber, kToday), {{1, 4, "0128"},
                                                  {5, 1, "A"},
                                                  {6, 2, "LK"},
                                                  {8, 8, "37040044"},
                                                  {16, 8, "00000000"},
                                                  {24, 27, "Mueller & Soehne Grosshande"},
                                                  {51, 6, "050324"},
                                                  {57, 4, Blanks(4)},
                                                  {61, 10, "0532013000"},
                                                  {71, 10, "0000000000"},
                                                  {81, 15, Blanks(15)},
                                                  {96, 8, "05032024"},
                                                  {104, 24, Blanks(24)},
                                                  {128, 1, "1"}});
}

TEST(DtausRecords, CRecordFields) {
    const auto c = CRecord(kAuftraggeber, kEntry);
    // `CRecord` returns two 128-byte blocks. The payer's bank code comes at 14, the account
    // zero-filled at 22 and the amount in cents at 80.
    ExpectFields(c[0], {{1, 4, "0245"},
                        {5, 1, "C"},
                        {6, 8, "37040044"},
                        {14, 8, "50010517"},
                        {22, 10, "0012345678"},
                        {32, 13, "0000000000000"},
                        {45, 2, "05"},
                        {47, 3, "000"},
                        {50, 1, " "},
                        {51, 11, "00000000000"},
                        {62, 8, "37040044"},
                        {70, 10, "0532013000"},
                        {80, 11, "00000123456"},
                        {91, 3, Blanks(3)},
                        {94, 27, "Juergen Weiss" + Blanks(14)},
                        {121, 8, Blanks(8)}});
    // The second block, counted on from position 129 of the record.
    ExpectFields(c[1], {{1, 27, "Mueller & Soehne Grosshande"},
                        {28, 27, "Rechnung 4711" + Blanks(14)},
                        {55, 1, "1"},
                        {56, 2, Blanks(2)},
                        {58, 2, "02"},
                        {60, 2, "01"},
                        {62, 27, "Juergen Weiss" + Blanks(14)},
                        {89, 2, "02"},
                        {91, 27, "Kundennr. 0815" + Blanks(13)},
                        {118, 11, Blanks(11)}});
}

TEST(DtausRecords, ERecordFields) {
    // The four arguments appear zero-filled in order at positions 11 (7 places), 31 (17), 48 (17)
    // and 65 (13).
    ExpectFields(ERecord(3, 37037034, 150030051, 370), {{1, 4, "0128"},
                                                        {5, 1, "E"},
                                                        {6, 5, Blanks(5)},
                                                        {11, 7, "0000003"},
                                                        {18, 13, "0000000000000"},
                                                        {31, 17, "00000000037037034"},
                                                        {48, 17, "00000000150030051"},
                                                        {65, 13, "0000000000370"},
                                                        {78, 51, Blanks(51)}});
}

TEST(DtausRecords, FieldsAreCutFromTheLeftWhenTooLong) {
    // The number texts keep their last digits: 12 digits give the final 10, and 9 digits at width
    // 7 give the final 7.
    EXPECT_EQ(Num10("123456789012"), "3456789012");
    EXPECT_EQ(Digits(123456789, 7), "3456789");
    const auto c = CRecord(kAuftraggeber, CEntry{"500105170", "1", "X", 5, "", ""});
    // Position 14 is the payer's bank code: of the nine digits given, the first 8 are kept. The
    // amount of 5 cents fills position 80 as 11 places.
    EXPECT_EQ(c[0].substr(13, 8), "50010517");  // a bank code is cut to its 8 places
    EXPECT_EQ(c[0].substr(79, 11), "00000000005");
}

// Characters outside Windows-1252 lose their accent where a base letter exists ("Ł" to "L", "ř" to
// "r") and become "?" otherwise. CR, LF and tab become blanks. Each byte of invalid UTF-8 gives
// one "?".
TEST(DtausRecords, TextsOutsideTheCodePageAreReplacedNotDropped) {
    struct Case {
        std::string utf8, cp1252;
    } cases[] = {
        {"Łukasz Dvořák", "Lukasz Dvor\xE1k"},
        {"Zoë € 5", "Zo\xEB \x80 5"},
        {"王 Li", "? Li"},
        {"A\r\nB\tC", "A  B C"},
        {"\xFF!", "?!"},       // not UTF-8
        {"\xC0\xAEx", "??x"},  // an overlong "." is no "."
    };
    for (const auto& c : cases) EXPECT_EQ(ToWindows1252(c.utf8), c.cp1252) << c.utf8;
    EXPECT_EQ(FromWindows1252("Zo\xEB \x80"), "Zoë €");
}

// Only umlauts and "ß" within the first 27 positions are expanded. An umlaut at position 27 is
// still converted, even though the text then grows past 27.
TEST(DtausRecords, ConvertUmlautsOnTheFirst27Positions) {
    const std::string k26(26, 'x');
    struct Case {
        std::string in, out;  // UTF-8
    } cases[] = {
        {"Müller", "Mueller"},
        {"Straße", "Strasse"},
        {"MÜLLER", "MUeLLER"},
        {"ÄÖÜäöüß", "AeOeUeaeoeuess"},
        {"", ""},
        {k26 + "ä", k26 + "ae"},              // umlaut at position 27: converted
        {k26 + "xä", k26 + "xä"},             // only at position 28: kept
        {"ä" + k26 + "ä", "ae" + k26 + "ä"},  // pushed behind position 27 by the first
    };
    for (const auto& c : cases) {
        // `ConvertUmlauts` works on Windows-1252 bytes, so each case is converted there and back
        // to compare in UTF-8.
        std::string work = ToWindows1252(c.in);
        ConvertUmlauts(work);
        EXPECT_EQ(FromWindows1252(work), c.out) << c.in;
    }
}

// `Name27` converts first, then trims and fits to 27 positions. For 26 "x" plus "ä", "ae" makes 28
// positions, so the cut leaves a trailing "a". In the second case the "ü" sits at position 28
// before trimming, so it stays and the result is padded with one blank.
TEST(DtausRecords, NamesAreCutAfterConversion) {
    // 26 letters and an umlaut: the umlaut takes two places, so the name ends with "a".
    EXPECT_EQ(Name27(std::string(26, 'x') + "ä"), std::string(26, 'x') + "a");
    // Leading blanks are trimmed after the conversion: an umlaut behind position 27 stays.
    EXPECT_EQ(FromWindows1252(Name27("  " + std::string(25, 'x') + "ü")),
              std::string(25, 'x') + "ü ");
    // Both blanks are trimmed, and "Oelmuehle" (9 positions) is padded with 18 blanks to 27.
    EXPECT_EQ(Name27("  Ölmühle  "), "Oelmuehle" + std::string(18, ' '));
}

// Comma is the decimal sign and a point followed by three digits is a thousands point, so "12.345"
// is 1234500 cents. A point before other digit counts is decimal ("12.5" is 1250). Any amount
// needing a fraction of a cent, a negative or empty value, or more than 11 digits of cents gives
// no value.
TEST(DtausAmount, ClearValuesGiveCentsOthersNone) {
    using host::Variant;
    struct Case {
        Variant v;
        std::optional<std::int64_t> cents;
    } cases[] = {
        {Variant("1234,56"), 123456},
        {Variant("0,05"), 5},
        {Variant(" 12,50 "), 1250},
        {Variant("12,5"), 1250},
        {Variant("12"), 1200},
        {Variant("12.5"), 1250},
        {Variant("12.50"), 1250},
        {Variant("1.234,56"), 123456},
        {Variant("12,500"), 1250},
        {Variant(host::Currency{12345600}), 123456},
        {Variant(12.5), 1250},
        {Variant(7), 700},
        {Variant("12,345"), std::nullopt},
        {Variant("12.345"), 1234500},  // German thousands point, as the host reads it
        {Variant("1.234"), 123400},
        {Variant("1.000"), 100000},
        {Variant("1.000,50"), 100050},
        {Variant("0.125"), std::nullopt},  // a decimal point: a fraction of a cent
        {Variant("1,5E3"), 150000},
        {Variant("999999999,99"), 99999999999},
        {Variant("1000000000,00"), std::nullopt},  // beyond the 11 digits of the C record
        {Variant(4999.995), std::nullopt},
        {Variant(12345.678), std::nullopt},
        {Variant(4999.99), 499999},
        {Variant(0.1 + 0.2), 30},                           // 0,3 as the host shows it
        {Variant(host::Currency{49999950}), std::nullopt},  // 4999,995
        {Variant("1,234.56"), std::nullopt},
        {Variant("12,"), std::nullopt},
        {Variant("-5,00"), std::nullopt},
        {Variant(""), std::nullopt},
        {Variant(), std::nullopt},
        {Variant("zwölf"), std::nullopt},
        {Variant("1.23.4,5"), std::nullopt},
        {Variant(host::Currency{123455}), std::nullopt},  // 12,3455
        {Variant(12.345), std::nullopt},
        {Variant(-1.0), std::nullopt},
    };
    // The text of each value is printed with a failure to identify the case.
    for (const auto& c : cases) EXPECT_EQ(AmountInCents(c.v), c.cents) << c.v.ToText();
}

// Shows the value with every decimal it keeps but at least two: currency 123450 is "12,345", while
// 12345000 is "1234,50". Negatives keep their sign.
TEST(DtausAmount, AsStoredShowsEveryDecimalKept) {
    using host::Variant;
    const std::pair<Variant, const char*> cases[] = {
        {Variant(host::Currency{123450}), "12,345"},
        {Variant(host::Currency{123455}), "12,3455"},
        {Variant(host::Currency{12345000}), "1234,50"},
        {Variant(host::Currency{-50000}), "-5,00"},
        {Variant("12,345"), "12,345"},
        {Variant(4999.995), "4999,995"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(AmountAsStored(v), text);
}

// Cents as euros with a comma and exactly two decimals, including "0,00" for zero.
TEST(DtausAmount, SumText) {
    struct Case {
        std::int64_t cents;
        const char* text;
    } cases[] = {{123456, "1234,56"}, {5, "0,05"}, {0, "0,00"}, {10, "0,10"}, {100, "1,00"}};
    for (const auto& c : cases) EXPECT_EQ(SumText(c.cents), c.text);
}

TEST(DtausRecords, LeadingNumberOfAccountTexts) {
    // Leading zeros and blanks between digits are skipped: " 12 34 " gives 1234. Reading stops at
    // the first other character, and an empty text gives 0.
    EXPECT_EQ(LeadingNumber("0012345678"), 12345678u);
    EXPECT_EQ(LeadingNumber(" 12 34 "), 1234u);
    EXPECT_EQ(LeadingNumber("12a34"), 12u);
    EXPECT_EQ(LeadingNumber(""), 0u);
}

}  // namespace
}  // namespace kmdta::dtaus
