// Fields of separated values for a spreadsheet (UTF-8, "," between fields): a field with a
// separator, quote or line break in double quotes, a quote inside doubled. Shared by the
// import and export of the host and by every CSV file the add-on writes.
#pragma once

#include <string>
#include <string_view>

namespace host::csv {

// The field as it goes into the file, quoted when it must be.
std::string Field(std::string_view value);

// A text that a spreadsheet would read as a formula (a leading "=", "+", "-", "@", tab or
// carriage return) goes out with a leading apostrophe and quoted, so that it is shown as
// text, never run; any other text as Field.
std::string TextField(std::string_view text);

}  // namespace host::csv
