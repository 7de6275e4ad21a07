// The mark a payment run writes into the BLZ field of a list entry whose exchange file it
// has committed: the entry is transmitted and leaves the list. Only the run sets it; every
// other way into the list (imports, the list view, the entry dialog, the collection step)
// refuses it, however it is written.
#pragma once

#include <string_view>

namespace host {

inline constexpr const char* kTransmittedMark = "OK";

// Whether a text reads as the mark: letter case and blanks do not count ("ok", " O K ").
inline bool IsTransmittedMark(std::string_view text) {
    std::string_view mark = kTransmittedMark;
    size_t m = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (m >= mark.size() || c != mark[m]) return false;
        ++m;
    }
    return m == mark.size();
}

}  // namespace host
