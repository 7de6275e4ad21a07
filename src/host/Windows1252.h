// Windows-1252, the single-byte code page of the DTAUS exchange file and of text files from
// older Windows programs. Every character of the input takes exactly one byte, so field
// positions stay what they are in the text.
#pragma once

#include <string>
#include <string_view>

namespace host {

// UTF-8 to Windows-1252. A letter the code page lacks becomes its base letter where one
// exists ("č" -> "c", "Ł" -> "L"); any other character becomes "?". Control characters
// (line breaks, tabs) become blanks, so that a field can never break the fixed layout.
// Invalid UTF-8 bytes count as one character each and become "?".
std::string ToWindows1252(std::string_view utf8);

// Windows-1252 back to UTF-8 (for messages and tests).
std::string FromWindows1252(std::string_view cp1252);

}  // namespace host
