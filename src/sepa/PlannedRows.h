// The rows a run is to send, planned before the walk, in the order of their groups: what the
// walk needs of each before it reads the entry itself. About 32 bytes a row, so that a list
// of a million entries is planned in tens of megabytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/Variant.h"

namespace kmdta::modSepaLists {

// Object ids kept compactly: the host's ids ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", hex
// digits in capitals) as their 16 bytes, any other as it is.
class OidStore {
public:
    std::uint32_t Add(std::string_view oid);
    std::string Get(std::uint32_t index) const;
    std::size_t Size() const { return packed_.size(); }

private:
    std::vector<std::array<std::uint8_t, 16>> packed_;
    std::unordered_map<std::uint32_t, std::string> other_;  // the ids of another form
};

// The texts of Lastschriftfolge the list holds, each kept once; rows name them by number.
class SequenceTexts {
public:
    std::uint16_t Add(const std::string& sSequence);
    const std::string& Text(std::uint16_t index) const { return texts_[index]; }
    // The text in capitals: a group is one due date and one sequence type whatever the case.
    const std::string& Key(std::uint16_t index) const { return keys_[index]; }
    std::uint16_t Size() const { return static_cast<std::uint16_t>(texts_.size()); }

private:
    std::vector<std::string> texts_;
    std::vector<std::string> keys_;
    std::unordered_map<std::string, std::uint16_t> byText_;
};

struct PlannedRow {
    double dtDue = 0;             // the due date the file carries (serial, with its time)
    std::uint32_t lOid = 0;       // in the run's OidStore
    std::uint16_t lSequence = 0;  // in the run's SequenceTexts
    std::uint8_t lScheme = 0;     // kSchemeCore or kSchemeB2B
    bool bMoved = false;          // dtDue is not the date the entry asked for
};

}  // namespace kmdta::modSepaLists
