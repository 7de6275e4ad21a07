// The encoding of a text file as spreadsheet programs and banking software write it: UTF-8
// (with or without byte order mark) or Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace hostimport {

enum class Encoding { Auto, Utf8, Windows1252 };

// The text as UTF-8. Auto reads valid UTF-8 as such and anything else as Windows-1252.
std::string DecodeText(std::string_view bytes, Encoding encoding);

}  // namespace hostimport
