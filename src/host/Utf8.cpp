/*
 * Decodes and measures UTF-8 text byte by byte. Next reads one character at index i and moves i
 * past it. For a bad lead byte, a truncated sequence, a missing continuation byte, an overlong
 * form, a surrogate or a value above U+10FFFF, it returns U+FFFD and moves i by one byte; IsValid
 * is built on it. Length, Offset and Substr count characters as bytes that are not continuation
 * bytes.
 */
#include "host/Utf8.h"

namespace host::utf8 {
namespace {

// The number of bytes a sequence with this first byte takes; 0 for a byte that starts none.
std::size_t SequenceLength(unsigned char b) {
    // Lead bytes are told apart by their high bits: 0xC3 shifted by 5 is 6 (two bytes), 0xE2
    // shifted by 4 is 0xE (three), and 0xF0 shifted by 3 is 0x1E (four). Continuation bytes and
    // bytes from 0xF8 up give 0.
    if (b < 0x80) return 1;
    if ((b >> 5) == 0x6) return 2;
    if ((b >> 4) == 0xE) return 3;
    if ((b >> 3) == 0x1E) return 4;
    return 0;
}

// The smallest character each length may encode: anything below it is an overlong form.
constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

char32_t Next(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t len = SequenceLength(b);
    if (len == 1) {
        ++i;
        return b;
    }
    if (len == 0 || len > s.size() - i) {
        ++i;
        return kReplacement;
    }
    // Keeps the payload bits of the lead byte. For C3 A9, 0xC3 & 0x1F is 0x03, and (0x03 << 6) |
    // 0x29 gives U+00E9.
    char32_t c = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if (!IsContinuation(next)) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < kShortest[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += len;
    return c;
}

bool IsValid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t at = i;
        // U+FFFD itself is three bytes long; a replacement for a bad byte moves one.
        if (Next(s, i) == kReplacement && i - at == 1) return false;
    }
    return true;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

// Gives the byte index where character n starts, or the size when s has fewer characters; in "éa",
// offset 1 is byte 2.
std::size_t Offset(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) ++i;
        --n;
    }
    return i;
}

std::string Substr(std::string_view s, std::size_t start, std::size_t count) {
    const std::size_t b = Offset(s, start);
    if (count == std::string::npos) return std::string(s.substr(b));
    return std::string(s.substr(b, Offset(s.substr(b), count)));
}

}  // namespace host::utf8
