// Amounts of the DTAUS path: the entry's BETRAG in whole cents, and the sum as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/Variant.h"

namespace kmdta::dtaus {

// The largest amount the DTAUS path takes: 11 digits of cents in the C record.
constexpr std::int64_t kMaxCents = 99'999'999'999;

// The amount in cents when its exact value is whole cents: a currency without a fraction
// of a cent, a whole number, a number whose value as the host shows it (15 significant
// digits) has at most two decimals, or a text read by the host's rule for numbers
// (host::ReadNumberText: "1234,56", "12,5", "1.000", "1.234,56", "12.50"; decimals
// behind the second must be zeros). Everything else gives no value: negative or empty
// amounts, fractions of a cent (4999.995, "12,345"), texts the rule refuses, amounts
// beyond 11 digits of cents.
std::optional<std::int64_t> AmountInCents(const host::Variant& betrag);

// The amount as stored, for messages: a currency with all the decimals it keeps (at least
// two: "12,345", "1234,50"), anything else as its text.
std::string AmountAsStored(const host::Variant& betrag);

// Cents as text with a decimal comma and at least one digit before it: 123456 gives "1234,56",
// 5 gives "0,05".
std::string SumText(std::int64_t cents);

}  // namespace kmdta::dtaus
