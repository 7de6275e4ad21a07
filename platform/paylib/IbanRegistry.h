// Lengths of the IBAN per country, after the IBAN registry.
#pragma once

#include <string_view>

namespace paylib {

// 0 when the country has no IBAN.
int IbanLength(std::string_view country);

}  // namespace paylib
