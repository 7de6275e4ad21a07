// The countries and territories of the SEPA schemes, after the EPC's list of SEPA scheme
// countries, and which of them belong to the European Economic Area. A payment whose payer
// or payee is in a SEPA country outside the EEA must name the bank by its BIC.
#pragma once

#include <string_view>

namespace standards {

// The state of the EPC list the table follows.
inline constexpr std::string_view kSepaListDate = "2025-03";

// True for the ISO 3166 code of a SEPA scheme country or territory (capitals).
bool IsSepaCountry(std::string_view countryCode);

// True for an EEA country or a territory that belongs to one (the French overseas
// departments, Saint-Martin, Åland). False for every other code, including the SEPA
// countries outside the EEA (CH, GB, MC, SM, VA, AD, GI, ...).
bool IsInEea(std::string_view countryCode);

// A SEPA country outside the EEA: payments to and from it carry the BIC.
inline bool NeedsBic(std::string_view countryCode) {
    return IsSepaCountry(countryCode) && !IsInEea(countryCode);
}

}  // namespace standards
