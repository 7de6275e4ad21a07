// Amounts of the DTAUS path: the entry's BETRAG in whole cents, and the sum as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/Variant.h"

namespace kmdta::dtaus {

// The amount in cents when its value is clear: a currency or number without a fraction of
// a cent, or a text of digits with at most one separator ("1234,56", "12,5", "12", "12.50",
// "1.234,56"; decimals behind the second must be zeros, "12,500" is 12,50). Everything else
// gives no value: negative or empty amounts, "12.345" (a thousands point or three decimals?),
// "12,345", letters.
std::optional<std::int64_t> AmountInCents(const host::Variant& betrag);

// Cents as text with a decimal comma and at least one digit before it: 123456 gives "1234,56",
// 5 gives "0,05".
std::string SumText(std::int64_t cents);

}  // namespace kmdta::dtaus
