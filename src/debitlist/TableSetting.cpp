#include "debitlist/TableSetting.h"

namespace kmdta::debitlist {

std::vector<std::string> SplitTableSetting(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        auto tab = line.find('\t', start);
        if (tab == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string JoinTableSetting(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += '\t';
        // A tab or line break inside a field would shift every later field or split the
        // line; it becomes a blank.
        for (char c : fields[i]) line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    }
    return line;
}

}  // namespace kmdta::debitlist
