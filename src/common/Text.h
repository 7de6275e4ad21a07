// Small text helpers shared by the settings store, the error object and the file utilities.
#pragma once

#include <string>
#include <string_view>

namespace kmdta::text {

// Lower case for ASCII and the Latin-1 letters of UTF-8 text (Ä, Ö, Ü, ...).
std::string Lower(std::string_view s);
// Compares two texts without regard to letter case, as the host compares names.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// The number at the start of a text, read the way the runtime's Val reads it: blanks are
// skipped, reading stops at the first character that cannot belong to a number, and a text
// without a number gives 0.
double Val(std::string_view s);

}  // namespace kmdta::text
