// The creditor identifiers files of direct debits went out under, kept in the database's
// journal by the payment run: one line per identifier, "yyyy-MM-dd<tab>identifier", the day
// of the first file under it, oldest first. The archive keeps no creditor identifier with its
// entries; from these lines the collection step tells the identifier a mandate's last debit
// went out under, and so whether it changed since.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr const char* kCreditorIdsJournal = "KMDTA_CreditorIds";

struct CreditorIdSince {
    std::string day;  // yyyy-MM-dd
    std::string id;
};

// The lines of the journal text; a line without a tab is left out.
inline std::vector<CreditorIdSince> ParseCreditorIds(std::string_view text) {
    std::vector<CreditorIdSince> out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const auto tab = line.find('\t');
        if (tab != std::string_view::npos)
            out.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return out;
}

// The journal text after a file went out under `id` on `day`: a line more when the
// identifier is not the last one's.
inline std::string WithCreditorId(const std::string& text, std::string_view day,
                                  std::string_view id) {
    const auto lines = ParseCreditorIds(text);
    if (id.empty() || (!lines.empty() && lines.back().id == id)) return text;
    return text + std::string(day) + "\t" + std::string(id) + "\n";
}

}  // namespace host
