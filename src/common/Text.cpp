#include "common/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kmdta::text {

namespace {

constexpr unsigned char kLatinLead = 0xC3;  // first byte of U+00C0 .. U+00FF in UTF-8

unsigned char LowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The byte after kLatinLead: U+00C0 .. U+00DE (without the multiplication sign U+00D7)
// become U+00E0 .. U+00FE.
unsigned char LowerLatin(unsigned char d) {
    return d >= 0x80 && d <= 0x9E && d != 0x97 ? d + 0x20 : d;
}

}  // namespace

std::string Lower(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c == kLatinLead && i + 1 < out.size()) {
            ++i;
            out[i] = static_cast<char>(LowerLatin(static_cast<unsigned char>(out[i])));
        } else {
            out[i] = static_cast<char>(LowerAscii(c));
        }
    }
    return out;
}

// Lower(a) == Lower(b), without the two copies. Lowering keeps every byte in its place,
// and a lead byte stays itself, so both strings have their lead bytes at the same places
// as long as they agree.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == kLatinLead || y == kLatinLead) {
            if (x != y) return false;
            if (++i < a.size() && LowerLatin(static_cast<unsigned char>(a[i])) !=
                                      LowerLatin(static_cast<unsigned char>(b[i])))
                return false;
        } else if (LowerAscii(x) != LowerAscii(y)) {
            return false;
        }
    }
    return true;
}

double Val(std::string_view s) {
    // Collect the characters that can form a number, dropping blanks on the way.
    std::string num;
    bool digits = false, dot = false, exp = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            num += c;
            digits = true;
        } else if ((c == '+' || c == '-') && (num.empty() || num.back() == 'e')) {
            num += c;
        } else if (c == '.' && !dot && !exp) {
            num += c;
            dot = true;
        } else if ((c == 'e' || c == 'E' || c == 'd' || c == 'D') && digits && !exp) {
            num += 'e';
            exp = true;
        } else {
            break;
        }
    }
    if (!digits) return 0.0;
    // A dangling exponent ("1e", "1e-") does not count.
    while (!num.empty() && (num.back() == 'e' || num.back() == '+' || num.back() == '-'))
        num.pop_back();
    // from_chars does not depend on the process locale (a German locale reads "," as point).
    std::string_view t = num;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0.0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc{} || !std::isfinite(v)) return 0.0;
    return v;
}

}  // namespace kmdta::text
