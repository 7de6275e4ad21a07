// The table-setting line: splitting any text and joining any fields must keep the number of
// fields, and a line joined from fields splits back into the same fields (tabs and line
// breaks inside a field become blanks).
#include "FuzzSupport.h"
#include "debitlist/TableSetting.h"

using namespace kmdta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(fuzz::AsText(data, size));
    const auto fields = debitlist::SplitTableSetting(line);
    std::size_t tabs = 0;
    for (char c : line) tabs += c == '\t';
    if (fields.size() != tabs + 1) fuzz::Violated("split: n tabs must give n + 1 fields");
    if (debitlist::JoinTableSetting(fields) != line && line.find_first_of("\r\n") == line.npos)
        fuzz::Violated("join(split(line)) must give the line back");

    // Fields that hold tabs and line breaks themselves (the input cut at NUL bytes).
    const auto parts = fuzz::Fields(fuzz::AsText(data, size), '\0');
    const std::string joined = debitlist::JoinTableSetting(parts);
    if (joined.find_first_of("\r\n") != std::string::npos)
        fuzz::Violated("a joined line holds a line break");
    const auto again = debitlist::SplitTableSetting(joined);
    if (again.size() != parts.size()) fuzz::Violated("join changed the number of fields");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string expected = parts[i];
        for (char& c : expected)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        if (again[i] != expected) fuzz::Violated("field " + std::to_string(i) + " changed");
    }
    return 0;
}
