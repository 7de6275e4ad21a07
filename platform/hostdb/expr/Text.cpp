/*
 * Provides the case and whitespace helpers for expression text, with Fold doing the lowering.
 */
#include "hostdb/expr/Text.h"

#include "hostdb/Names.h"

namespace hostdb::expr {

std::string ToLower(std::string_view s) { return Fold(s); }

std::string ToUpper(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char n = static_cast<unsigned char>(out[i + 1]);
            if (n == 0xA4 || n == 0xB6 || n == 0xBC) out[i + 1] = static_cast<char>(n - 0x20);
            ++i;
        }
    }
    return out;
}

std::string Trim(std::string_view s, bool left, bool right) {
    size_t b = 0, e = s.size();
    // Only spaces and tabs are trimmed.
    if (left)
        while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    if (right)
        while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::string fa = Fold(a), fb = Fold(b);
    const int c = fa.compare(fb);
    // The result is narrowed to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace hostdb::expr
