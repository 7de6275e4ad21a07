/*
 * Implements the built-in functions of the expression language as a table of name, argument range
 * and handler, which FindFunction searches by case-folded name, plus the Format and Val helpers
 * those handlers share. Each handler gets arguments that are already evaluated, along with the
 * Core. It converts them with the Variant conversions and throws an AutomationError for bad input,
 * for instance a negative count, a number out of range or company data that was never set.
 * FormatValue chooses between date formatting, a German-style number pattern and the plain text of
 * the value.
 */
#include "hostdb/expr/Functions.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "host/AutomationError.h"
#include "host/Utf8.h"
#include "hostdb/Core.h"
#include "hostdb/Names.h"
#include "hostdb/expr/Text.h"

namespace hostdb::expr {
namespace {

using host::Variant;
using Args = std::vector<Variant>;

std::string Pad(int v, int width) { return host::ZeroPadded(v, width); }

// Turns a count argument such as Left's n into a size. A negative value is rejected before the
// cast, because after the cast it would wrap to a huge size_t.
size_t Count(const Variant& v) {
    const auto n = v.ToLong();
    if (n < 0)
        throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                    "Ungültiges Argument: negative Länge");
    return static_cast<size_t>(n);
}

[[noreturn]] void Overflow() {
    throw host::AutomationError(host::err::Overflow, "hostdb", "Überlauf");
}

// CLng: a 32-bit whole number, rounded half to even.
Variant Clng(const Variant& v) {
    // ToLong yields 64 bits, so the 32-bit range is checked here: 3000000000 passes ToLong but
    // raises Overflow.
    const std::int64_t n = v.ToLong();
    if (n < INT32_MIN || n > INT32_MAX) Overflow();
    return Variant(static_cast<long long>(n));
}

Variant Company(Core& core, std::string_view key) {
    // A key that was never set comes back absent. A key set to an empty text still returns a value
    // and gives an empty text.
    auto value = core.Company(key);
    if (!value)
        throw host::AutomationError(host::err::EvaluationError, "hostdb",
                                    "Firmendaten: '" + std::string(key) + "' ist nicht angegeben");
    return Variant(std::move(*value));
}

std::string FormatDate(const host::Date& d, std::string_view pattern) {
    const auto p = d.Split();
    std::string out;
    // Set by an hh token and kept across literal characters and nn or ss, so in "hh:mm" the mm is
    // a minute while in "dd.mm.yyyy" it is a month. A yyyy, yy, dd or mm token clears it.
    bool afterHour = false;
    for (size_t i = 0; i < pattern.size();) {
        // Matches a token at position i without regard to case, so "DD" and "Yyyy" work. Only the
        // pattern side is lowered, so the tokens passed in must be lower case.
        auto is = [&](std::string_view tok) {
            if (pattern.size() - i < tok.size()) return false;
            for (size_t k = 0; k < tok.size(); ++k)
                if (std::tolower(static_cast<unsigned char>(pattern[i + k])) != tok[k])
                    return false;
            return true;
        };
        // yyyy is tried before yy so that four y's give the full year rather than two two-digit
        // years. Any character that starts no token is copied as is.
        if (is("yyyy"))
            out += Pad(p.year, 4), i += 4, afterHour = false;
        else if (is("yy"))
            out += Pad(p.year % 100, 2), i += 2, afterHour = false;
        else if (is("dd"))
            out += Pad(p.day, 2), i += 2, afterHour = false;
        else if (is("hh"))
            out += Pad(p.hour, 2), i += 2, afterHour = true;
        else if (is("nn"))
            out += Pad(p.minute, 2), i += 2;
        else if (is("ss"))
            out += Pad(p.second, 2), i += 2;
        else if (is("mm"))
            out += Pad(afterHour ? p.minute : p.month, 2), i += 2, afterHour = false;
        else
            out += pattern[i++];
    }
    return out;
}

bool IsNumberPattern(std::string_view pattern) {
    // An empty pattern is not a number pattern, so Format(x, "") moves on to the date check and
    // then the plain text.
    if (pattern.empty()) return false;
    for (char c : pattern)
        if (c != '0' && c != '#' && c != '.' && c != ',') return false;
    return true;
}

std::string FormatNumberPattern(double value, std::string_view pattern) {
    // Only the count of characters after the point and a comma before it shape the output:
    // "#,##0.00" gives two decimals with grouping, and "0" gives none.
    const size_t dot = pattern.find('.');
    const int decimals =
        dot == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - dot - 1);
    const bool grouping = pattern.substr(0, dot).find(',') != std::string_view::npos;
    // Every digit of the value: a number of 300 digits keeps all of them.
    std::string s(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)), '\0');
    std::snprintf(s.data(), s.size() + 1, "%.*f", decimals, value);
    std::string sign;
    // The sign is split off so that grouping counts only digits, which keeps -123 from becoming
    // -.123.
    if (!s.empty() && s[0] == '-') sign = "-", s.erase(0, 1);
    std::string intPart = s.substr(0, s.find('.'));
    std::string frac = s.find('.') == std::string::npos ? "" : s.substr(s.find('.') + 1);
    // Points are inserted from the right every three digits. Inserting at descending positions
    // leaves the positions still to visit unchanged: 1234567 gives 1.234.567, and 1234.5 with two
    // decimals gives 1.234,50.
    if (grouping)
        for (int i = static_cast<int>(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(static_cast<size_t>(i), ".");
    return sign + intPart + (frac.empty() ? "" : "," + frac);
}

bool HasDateToken(std::string_view pattern) {
    // Folded so that "DD.MM.YYYY" counts. One token found anywhere is enough, even inside a word.
    const std::string p = Fold(pattern);
    for (const char* t : {"dd", "mm", "yy", "hh", "nn", "ss"})
        if (p.find(t) != std::string::npos) return true;
    return false;
}

// Names are matched without regard to case, so pairs such as Upper and UCase are separate entries
// that share one body.
const FunctionDef kFunctions[] = {
    {"Date", 0, 0, [](Args&, Core&) { return Variant(host::Date::Today()); }},
    {"Now", 0, 0, [](Args&, Core&) { return Variant(host::Date::Now()); }},
    {"Str", 1, 1, [](Args& a, Core&) { return Variant(a[0].ToText()); }},
    {"CStr", 1, 1, [](Args& a, Core&) { return Variant(a[0].ToText()); }},
    {"Val", 1, 1, [](Args& a, Core&) { return Variant(LeadingNumber(a[0].ToText())); }},
    {"CDbl", 1, 1, [](Args& a, Core&) { return Variant(a[0].ToDouble()); }},
    {"CLng", 1, 1, [](Args& a, Core&) { return Clng(a[0]); }},
    {"CCur", 1, 1, [](Args& a, Core&) { return Variant(a[0].ToCurrency()); }},
    {"CDate", 1, 1, [](Args& a, Core&) { return Variant(a[0].ToDate()); }},
    {"Trim", 1, 1, [](Args& a, Core&) { return Variant(Trim(a[0].ToText())); }},
    {"LTrim", 1, 1, [](Args& a, Core&) { return Variant(Trim(a[0].ToText(), true, false)); }},
    {"RTrim", 1, 1, [](Args& a, Core&) { return Variant(Trim(a[0].ToText(), false, true)); }},
    {"Upper", 1, 1, [](Args& a, Core&) { return Variant(ToUpper(a[0].ToText())); }},
    {"UCase", 1, 1, [](Args& a, Core&) { return Variant(ToUpper(a[0].ToText())); }},
    {"Lower", 1, 1, [](Args& a, Core&) { return Variant(ToLower(a[0].ToText())); }},
    {"LCase", 1, 1, [](Args& a, Core&) { return Variant(ToLower(a[0].ToText())); }},
    {"Left", 2, 2,
     [](Args& a, Core&) { return Variant(host::utf8::Left(a[0].ToText(), Count(a[1]))); }},
    {"Right", 2, 2,
     [](Args& a, Core&) {
         const std::string s = a[0].ToText();
         // n is clamped to the length so that len - n cannot wrap below zero: Right("abc", 5)
         // starts at 0 and gives "abc".
         const size_t len = host::utf8::Length(s), n = std::min(Count(a[1]), len);
         return Variant(host::utf8::Substr(s, len - n));
     }},
    {"Mid", 2, 3,
     [](Args& a, Core&) {
         const size_t start = Count(a[1]);
         // Count already rejects negatives, and this rejects 0. Mid("abc", 2) starts at index 1
         // and gives "bc".
         if (start < 1)
             throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                         "Mid: der Anfang zählt ab 1");
         // Without a third argument, npos takes the rest of the text.
         return Variant(host::utf8::Substr(a[0].ToText(), start - 1,
                                           a.size() > 2 ? Count(a[2]) : std::string::npos));
     }},
    {"Len", 1, 1,
     [](Args& a, Core&) {
         return Variant(static_cast<long long>(host::utf8::Length(a[0].ToText())));
     }},
    {"Year", 1, 1, [](Args& a, Core&) { return Variant(a[0].ToDate().Split().year); }},
    {"Month", 1, 1, [](Args& a, Core&) { return Variant(a[0].ToDate().Split().month); }},
    {"Day", 1, 1, [](Args& a, Core&) { return Variant(a[0].ToDate().Split().day); }},
    {"Format", 2, 2, [](Args& a, Core&) { return Variant(FormatValue(a[0], a[1].ToText())); }},
    {"IIf", 3, 3, nullptr},
    {"AbsenderName", 0, 0, [](Args&, Core& c) { return Company(c, "Name"); }},
    {"AbsenderKontoinhaber", 0, 0, [](Args&, Core& c) { return Company(c, "Kontoinhaber"); }},
    {"AbsenderIBAN", 0, 0, [](Args&, Core& c) { return Company(c, "IBAN"); }},
    {"AbsenderSWIFTBIC", 0, 0, [](Args&, Core& c) { return Company(c, "SWIFTBIC"); }},
    {"AbsenderGlaeubigerID", 0, 0, [](Args&, Core& c) { return Company(c, "GlaeubigerID"); }},
};

}  // namespace

const FunctionDef* FindFunction(std::string_view name) {
    // A linear search that folds both sides on each call. It returns null for an unknown name.
    const std::string key = Fold(name);
    for (const auto& f : kFunctions)
        if (Fold(f.name) == key) return &f;
    return nullptr;
}

double LeadingNumber(std::string_view text) {
    // Skips leading spaces and tabs, then takes one optional sign, then digits with the first . or
    // , read as the decimal point; any other character ends the number. "  -3,25kg" gives -3.25
    // and "1.2.3" gives 1.2.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string num;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) num += text[i++];
    bool seenMark = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            num += c;
        } else if ((c == '.' || c == ',') && !seenMark) {
            num += '.';
            seenMark = true;
        } else {
            break;
        }
    }
    if (num.empty()) return 0.0;
    // from_chars accepts a leading minus but not a plus, so a plus is stepped over.
    const char* first = num.data() + (num[0] == '+' ? 1 : 0);
    double d = 0;
    const auto [ptr, ec] = std::from_chars(first, num.data() + num.size(), d);
    if (ec == std::errc::result_out_of_range) {
        // When the value is out of range and a nonzero digit comes before the point, it is too
        // large and raises Overflow; with no point, find returns npos, so any nonzero digit
        // counts. Otherwise the value was too small.
        if (num.find_first_of("123456789") < num.find('.')) Overflow();
        return 0.0;  // too small for a double
    }
    return ec == std::errc() ? d : 0.0;  // a sign or point alone
}

std::string FormatValue(const Variant& value, std::string_view pattern) {
    // A Date value is always formatted by date tokens, whatever the pattern.
    if (value.type() == Variant::Type::Date) return FormatDate(value.ToDate(), pattern);
    if (IsNumberPattern(pattern)) {
        double d = 0;
        // A text that does not parse as a number comes back unchanged. A value that is neither
        // numeric, Boolean nor text leaves d at 0.
        if (value.IsNumeric() || value.type() == Variant::Type::Boolean)
            d = value.ToDouble();
        else if (const auto* t = value.AsText(); t && !host::ParseNumber(*t, d))
            return *t;
        return FormatNumberPattern(d, pattern);
    }
    // A text is tried as a date only when the pattern has a date token. A failed parse falls
    // through to the plain text.
    if (HasDateToken(pattern)) {
        host::Date d;
        if (const auto* t = value.AsText(); t && host::ParseDate(*t, d))
            return FormatDate(d, pattern);
    }
    return value.ToText();
}

}  // namespace hostdb::expr
