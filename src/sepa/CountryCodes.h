// The country of a postal address as the payment library expects it: a two-letter
// ISO 3166 code. Addresses often carry the country's name instead ("Schweiz", "Austria").
#pragma once

#include <string>
#include <string_view>

namespace kmdta::modSepaLists {

// The ISO 3166 code for a country given as a code (any letter case: "ch" gives "CH") or
// as a common German or English name ("Schweiz", "Switzerland", "Österreich",
// "Vereinigtes Königreich"); empty for an empty text. A text that is neither comes back
// trimmed but otherwise as given, so that the library refuses it instead of losing the
// address.
std::string CountryCode(std::string_view sLand);

}  // namespace kmdta::modSepaLists
