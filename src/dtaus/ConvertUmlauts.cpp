#include "dtaus/ConvertUmlauts.h"

#include <string_view>

namespace kmdta::dtaus {
namespace {

struct Replacement {
    char from;  // Windows-1252
    std::string_view to;
};

constexpr Replacement kUmlauts[] = {
    {'\xC4', "Ae"}, {'\xD6', "Oe"}, {'\xDC', "Ue"}, {'\xE4', "ae"},
    {'\xF6', "oe"}, {'\xFC', "ue"}, {'\xDF', "ss"},
};

constexpr size_t kScannedPositions = 27;

}  // namespace

void ConvertUmlauts(std::string& sWork) {
    // Positions 1 to 27 of the text as it grows: after a replacement the scan goes on with
    // the second letter of the pair, so a character pushed behind position 27 keeps its umlaut.
    for (size_t i = 0; i < kScannedPositions && i < sWork.size(); ++i) {
        for (const auto& r : kUmlauts) {
            if (sWork[i] == r.from) {
                sWork.replace(i, 1, r.to);
                break;
            }
        }
        if (i + 1 == sWork.size()) break;
    }
}

}  // namespace kmdta::dtaus
