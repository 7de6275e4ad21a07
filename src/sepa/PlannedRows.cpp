/*
 * Keeps the object ids and sequence texts of planned rows compactly, each named by a dense index.
 * OidStore::Add packs an id of the host's braced, upper-case form into 16 bytes and keeps any
 * other id whole in a side map under the same index; Get rebuilds the text from the bytes unless
 * the map holds it. SequenceTexts stores each distinct text once, together with its upper-case
 * key.
 */
#include "sepa/PlannedRows.h"

#include <cctype>
#include <stdexcept>

namespace kmdta::modSepaLists {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
// Where the 32 hex digits of a host id stand.
constexpr std::size_t kDigitAt[32] = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12,
                                      13, 15, 16, 17, 18, 20, 21, 22, 23, 25, 26,
                                      27, 28, 29, 30, 31, 32, 33, 34, 35, 36};

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower case too: such an id is kept as it is
}

bool IsHostId(std::string_view oid) {
    if (oid.size() != 38 || oid.front() != '{' || oid.back() != '}') return false;
    for (std::size_t at : {9u, 14u, 19u, 24u})
        if (oid[at] != '-') return false;
    for (std::size_t at : kDigitAt)
        if (Nibble(oid[at]) < 0) return false;
    return true;
}

}  // namespace

std::uint32_t OidStore::Add(std::string_view oid) {
    // Indexes are positions in packed_, so one more than UINT32_MAX entries could not be numbered.
    if (packed_.size() >= UINT32_MAX) throw std::length_error("OidStore");
    const auto index = static_cast<std::uint32_t>(packed_.size());
    std::array<std::uint8_t, 16> bytes{};
    // Every Add appends one packed slot, also for ids kept whole, so the returned index is always
    // that slot's position.
    if (IsHostId(oid)) {
        // Byte i is built from digits 2i and 2i+1, the first as its high nibble: "A5" gives 0xA5.
        for (std::size_t i = 0; i < 16; ++i)
            bytes[i] = static_cast<std::uint8_t>(Nibble(oid[kDigitAt[2 * i]]) << 4 |
                                                 Nibble(oid[kDigitAt[2 * i + 1]]));
    } else {
        other_.emplace(index, std::string(oid));
    }
    packed_.push_back(bytes);
    return index;
}

std::string OidStore::Get(std::uint32_t index) const {
    // An id kept whole has a packed slot holding no digits, so the map must be asked first.
    if (const auto it = other_.find(index); it != other_.end()) return it->second;
    const auto& bytes = packed_.at(index);
    std::string oid = "{00000000-0000-0000-0000-000000000000}";
    for (std::size_t i = 0; i < 16; ++i) {
        oid[kDigitAt[2 * i]] = kHex[bytes[i] >> 4];
        oid[kDigitAt[2 * i + 1]] = kHex[bytes[i] & 0xF];
    }
    return oid;
}

std::uint16_t SequenceTexts::Add(const std::string& sSequence) {
    // The lookup is on the exact text: "first" and "FIRST" get two indexes that share one key.
    if (const auto it = byText_.find(sSequence); it != byText_.end()) return it->second;
    if (texts_.size() >= UINT16_MAX) throw std::length_error("SequenceTexts");
    const auto index = static_cast<std::uint16_t>(texts_.size());
    std::string key = sSequence;
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    texts_.push_back(sSequence);
    keys_.push_back(std::move(key));
    byText_.emplace(sSequence, index);
    return index;
}

}  // namespace kmdta::modSepaLists
