#include "paylib/Eea.h"

#include <algorithm>
#include <iterator>

namespace paylib {
namespace {

// Sorted: the EU, Iceland, Liechtenstein and Norway, and the territories that are part of
// one of them (Åland, French Guiana, Guadeloupe, Saint-Martin, Martinique, Réunion,
// Mayotte).
constexpr std::string_view kEea[] = {
    "AT", "AX", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GF",
    "GP", "GR", "HR", "HU", "IE", "IS", "IT", "LI", "LT", "LU", "LV", "MF", "MQ",
    "MT", "NL", "NO", "PL", "PT", "RE", "RO", "SE", "SI", "SK", "YT",
};

}  // namespace

bool IsInEea(std::string_view countryCode) {
    return std::binary_search(std::begin(kEea), std::end(kEea), countryCode);
}

}  // namespace paylib
