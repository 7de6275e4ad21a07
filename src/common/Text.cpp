#include "common/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace kmdta::text {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0 .. U+00DE (without the multiplication sign U+00D7) -> +0x20
            auto d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

std::size_t Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string Left(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; i < s.size() && n < count; ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(s.substr(0, i));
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
