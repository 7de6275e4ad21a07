/*
 * Checks whether bytes form UTF-8, and returns text unchanged when it is UTF-8 or passes it
 * through dtaus::FromWindows1252 otherwise; Auto decides between the two by that check.
 */
#include "commands/db/TextEncoding.h"

#include "dtaus/Windows1252.h"

namespace kmdta::app::db {

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; a Windows-1252 "ü" (0xFC) matches no pattern,
        // so it gives 0 and marks the text as not UTF-8.
        const size_t len = b < 0x80           ? 1
                           : (b >> 5) == 0x6  ? 2
                           : (b >> 4) == 0xE  ? 3
                           : (b >> 3) == 0x1E ? 4
                                              : 0;
        if (len == 0 || i + len > s.size()) return false;
        if (len == 2 && b < 0xC2) return false;  // overlong
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

std::string DecodeText(std::string_view bytes, Encoding encoding) {
    if (encoding == Encoding::Auto)
        encoding = IsValidUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
    if (encoding == Encoding::Windows1252) return dtaus::FromWindows1252(bytes);
    return std::string(bytes);
}

}  // namespace kmdta::app::db
