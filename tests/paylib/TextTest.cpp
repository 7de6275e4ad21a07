// Conversion to the basic Latin set of SEPA, the split of a foreign address line, and the
// two written forms of an amount.
#include <gtest/gtest.h>

#include "paylib/Charset.h"
#include "paylib/Checks.h"
#include "paylib/Records.h"

namespace {

// One conversion case: the text handed to ToSepaLatin and the exact text it must produce; a null
// out means the call must return false, and whatever it left in the output is then only printed in
// the failure message.
struct Case {
    const char* in;
    const char* out;  // nullptr: refused
};

// Each case below is checked on its own. The expected results show four kinds of conversion:
// umlauts and ß become two letters, accented and stroked letters lose the mark, symbols become
// words or abbreviations, and quotes, brackets and separators become their allowed neighbours.
// Invisible characters vanish, and every kind of space becomes one blank. Scripts outside Latin, a
// lone combining accent, a caret, malformed UTF-8 and control characters are refused outright
// rather than converted.
const Case kCases[] = {
    {"Müller", "Mueller"},
    {"ÄÖÜäöüß", "AeOeUeaeoeuess"},
    {"Crème brûlée", "Creme brulee"},
    {"Łódź", "Lodz"},
    {"Ærø Øresund", "AEro Oresund"},
    {"Søren & Co", "Soren + Co"},
    {"„Zitat“ – «guillemets»", "'Zitat' - 'guillemets'"},
    {"a<b>c\"d'e", "a(b)c'd'e"},
    {"Zeile1\r\nZeile2\tEnde", "Zeile1  Zeile2 Ende"},
    {"Preis 5 €", "Preis 5 EUR"},
    {"A_B;C!", "A-B,C."},
    {"/?:().,'+- 09azAZ", "/?:().,'+- 09azAZ"},
    {"", ""},
    {"Straße #5", "Strasse Nr.5"},
    {"50 % Rabatt", "50 Proz. Rabatt"},
    {"a*b=c", "a.b:c"},
    {"info@verein.de", "info(at)verein.de"},
    {"Preis 5 $", "Preis 5 USD"},
    {"C:\\Pfad|x~y`z", "C:/Pfad/x-y'z"},
    {"§ 3 Abs. 2 × 2³", "Par. 3 Abs. 2 x 23"},
    {"Škoda Ørsted Ǿlen Ǆemal ƒ", "Skoda Orsted Olen DZemal f"},
    {"L\u0307o\u0301dz\u0301 S\u030Ckoda", "Lodz Skoda"},  // decomposed accents
    // Characters that show nothing are left out, spaces of every width become a blank.
    {"Max\u00ADimilian", "Maximilian"},  // soft hyphen
    {"Anna\u200B\u200C\u200D\u2060Berg", "AnnaBerg"},
    {"\u200E\u200FM\u00fcller\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\uFEFF",
     "Mueller"},
    {"\u00AD", ""},
    {"a\u00A0b\u2002c\u2003d\u2009e\u200Af\u2007g\u202Fh\u205Fi\u3000j", "a b c d e f g h i j"},
    {"\u00BD \u00BC \u00BE 20\u00B0 \u00A35 \u2116 7", "1/2 1/4 3/4 20Grad GBP5 Nr. 7"},
    {"\u2122 \u00AE \u00A9 \u2022 \u00B9\u00B2\u00B3 1\u00AA 2\u00BA", "TM (R) (C) - 123 1a 2o"},
    {"\u00DE\u00f3r \u00feing", "Thor thing"},
    {"\u0301x", nullptr},  // an accent without its letter
    {"a^b", nullptr},
    {"Ελλάδα", nullptr},
    {"東京", nullptr},
    {"emoji 😀", nullptr},
    {"\xc3", nullptr},          // cut UTF-8 sequence
    {"\xc0\xaf", nullptr},      // overlong form of "/"
    {"\xed\xa0\x80", nullptr},  // surrogate
    {"x\x01y", nullptr},        // control character
};

TEST(Charset, ConvertsOrRefuses) {
    for (const auto& c : kCases) {
        // A fresh string for each case, so a refused case prints only what this call wrote.
        std::string out;
        const bool ok = paylib::ToSepaLatin(c.in, out);
        if (c.out) {
            EXPECT_TRUE(ok) << c.in;
            EXPECT_EQ(out, c.out) << c.in;
        } else {
            EXPECT_FALSE(ok) << c.in << " gave " << out;
        }
    }
}

// Only &, <, >, " and ' are replaced; all other bytes, including the UTF-8 of Müller, pass
// unchanged. Each & becomes &amp; exactly once, so "&&x&" gets three replacements and none of them
// is escaped again.
TEST(Charset, EscapesTheFiveMarkupCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"&", "&amp;"},
        {"<a href=\"x\">it's</a>", "&lt;a href=&quot;x&quot;&gt;it&apos;s&lt;/a&gt;"},
        {"&&x&", "&amp;&amp;x&amp;"},
        {"Müller & Söhne", "Müller &amp; Söhne"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(paylib::Escaped(in), out) << in;
        // AppendEscaped must add after what the string already holds, so the "prefix:" must
        // survive in front of the escaped text.
        std::string appended = "prefix:";
        paylib::AppendEscaped(appended, in);
        EXPECT_EQ(appended, std::string("prefix:") + out) << in;
    }
}

}  // namespace

namespace {

// SplitPostCodeAndTown must accept post codes of several shapes: digits, "1015 CJ", "SW1A 1AA" and
// "00-950". A line that yields no post code ("VLT 1117 Valletta") stays whole as the town, and a
// post code alone leaves the town empty.
TEST(Address, PostCodeAndTown) {
    struct Case {
        const char* line;
        const char* postCode;
        const char* town;
    };
    const Case kCases[] = {
        {"1010 Wien", "1010", "Wien"},
        {"75001 Paris", "75001", "Paris"},
        {"1015 CJ Amsterdam", "1015 CJ", "Amsterdam"},
        {"SW1A 1AA London", "SW1A 1AA", "London"},
        {"00-950 Warszawa", "00-950", "Warszawa"},
        {"8001 Zuerich", "8001", "Zuerich"},
        {"Luxembourg", "", "Luxembourg"},
        {"VLT 1117 Valletta", "", "VLT 1117 Valletta"},
        {"12345", "12345", ""},  // a post code alone names no town
        {"", "", ""},
    };
    for (const auto& c : kCases) {
        std::string postCode, town;
        paylib::SplitPostCodeAndTown(c.line, postCode, town);
        EXPECT_EQ(postCode, c.postCode) << c.line;
        EXPECT_EQ(town, c.town) << c.line;
    }
}

// The file's form (a point, no grouping) and the note's (thousands points, a comma).
TEST(Amount, WrittenForms) {
    struct Form {
        std::int64_t cents;
        const char* file;
        const char* note;
    };
    // Both forms always show two decimals, so 5 cents is 0.05 and 0,05. For example, 123456 cents
    // is 1234.56 in the file and 1.234,56 in the note. The largest case, 99999999999 cents, needs
    // the 64-bit type.
    const Form kForms[] = {
        {0, "0.00", "0,00"},
        {5, "0.05", "0,05"},
        {99, "0.99", "0,99"},
        {100, "1.00", "1,00"},
        {123456, "1234.56", "1.234,56"},
        {99999999, "999999.99", "999.999,99"},
        {100000000, "1000000.00", "1.000.000,00"},
        {99999999999, "999999999.99", "999.999.999,99"},
    };
    for (const auto& f : kForms) {
        EXPECT_EQ(paylib::CentsAsDecimal(f.cents), f.file) << f.cents;
        EXPECT_EQ(paylib::CentsAsGerman(f.cents), f.note) << f.cents;
    }
}

}  // namespace
