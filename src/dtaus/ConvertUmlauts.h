// The umlaut replacement of the DTAUS names: Ä Ö Ü ä ö ü ß become Ae Oe Ue ae oe ue ss,
// but only within the first 27 positions of the growing text (the width of a name field).
#pragma once

#include <string>

namespace kmdta::dtaus {

// Works in place on a Windows-1252 text (one byte per character).
void ConvertUmlauts(std::string& sWork);

}  // namespace kmdta::dtaus
