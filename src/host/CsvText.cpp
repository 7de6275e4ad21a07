#include "host/CsvText.h"

namespace host::csv {
namespace {

std::string Quoted(std::string_view prefix, std::string_view value) {
    std::string out = "\"";
    out += prefix;
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string Field(std::string_view value) {
    // A byte order mark at the start of a file would be taken for the file's own.
    const bool bom = value.substr(0, 3) == "\xEF\xBB\xBF";
    if (!bom && value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
    return Quoted("", value);
}

std::string TextField(std::string_view text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos)
        return Field(text);
    return Quoted("'", text);
}

}  // namespace host::csv
