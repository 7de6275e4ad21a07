// Which countries belong to the European Economic Area, for the address rule of SEPA
// payments: a party outside it must carry its postal address (at least town and country).
#pragma once

#include <string_view>

namespace paylib {

// True for the ISO 3166 code of an EEA country or of a territory that belongs to one
// (French overseas departments, Saint-Martin, Åland). False for every other code,
// including the SEPA countries outside the EEA (CH, GB, MC, SM, VA, AD, GI, ...).
bool IsInEea(std::string_view countryCode);

}  // namespace paylib
