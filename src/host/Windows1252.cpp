/*
 * Converts text between UTF-8 and Windows-1252 one character at a time: ToWindows1252 decodes each
 * character with utf8::Next and maps it to one byte with ToByte, while FromWindows1252 maps each
 * byte to a code point and writes it with utf8::Append. Both directions share the table for the
 * bytes 0x80 to 0x9F, where byte and code point differ.
 */
#include "host/Windows1252.h"

#include <array>
#include <cstdint>

#include "host/Utf8.h"

namespace host {
namespace {

// The code points of the bytes 0x80 to 0x9F; 0 marks the five bytes without a character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Base letters of Latin Extended-A (U+0100 to U+017F); "?" where there is none.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOo"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(kLatinExtendedA.size() == 0x80);

// Code points that equal their byte pass through; others are searched in the table, whose index
// gives the byte. Its zero entries never match, as code point 0 has already become a blank.
char ToByte(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return ' ';
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (size_t k = 0; k < kHighControls.size(); ++k)
        if (kHighControls[k] == cp) return static_cast<char>(0x80 + k);
    if (cp >= 0x100 && cp < 0x180) return kLatinExtendedA[cp - 0x100];
    return '?';
}

}  // namespace

std::string ToWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Next moves i past each character; an invalid byte decodes to kReplacement, which no branch
    // of ToByte maps, so it becomes "?".
    for (size_t i = 0; i < utf8.size();) out += ToByte(host::utf8::Next(utf8, i));
    return out;
}

std::string FromWindows1252(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        char32_t cp = b;
        if (b >= 0x80 && b < 0xA0)
            cp = kHighControls[b - 0x80] ? kHighControls[b - 0x80] : host::utf8::kReplacement;
        host::utf8::Append(out, cp);
    }
    return out;
}

}  // namespace host
