#include "dtaus/Amount.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kmdta::dtaus {
namespace {

// A text read by the host's one rule for numbers, in whole cents when it is exactly that:
// not negative, no fraction of a cent (digits behind the second decimal must be zeros).
std::optional<std::int64_t> TextToCents(std::string_view s) {
    const auto n = host::ReadNumberText(s);
    if (!n || n->negative) return std::nullopt;
    const std::string digits = n->whole + n->fraction;
    const long point = static_cast<long>(n->whole.size()) + n->exponent;
    const long keep = point + 2;  // digits that make the cents
    for (long i = std::max(keep, 0L); i < static_cast<long>(digits.size()); ++i)
        if (digits[static_cast<size_t>(i)] != '0') return std::nullopt;
    std::int64_t cents = 0;
    for (long i = 0; i < keep; ++i) {
        const int d =
            i < static_cast<long>(digits.size()) ? digits[static_cast<size_t>(i)] - '0' : 0;
        if (cents > (kMaxCents - d) / 10) return std::nullopt;
        cents = cents * 10 + d;
    }
    return cents;
}

}  // namespace

std::optional<std::int64_t> AmountInCents(const host::Variant& betrag) {
    using T = host::Variant::Type;
    switch (betrag.type()) {
        case T::Currency: {
            const std::int64_t scaled = betrag.ToCurrency().scaled;
            if (scaled < 0 || scaled % 100 != 0) return std::nullopt;
            return scaled / 100;
        }
        case T::Long: {
            const std::int64_t v = betrag.ToLong();
            if (v < 0 || v > kMaxCents / 100) return std::nullopt;
            return v * 100;
        }
        case T::Double: {
            // The value as the host shows it (15 significant digits), so that the file
            // carries what the printed list shows: 4999.995 has a fraction of a cent.
            const double d = betrag.ToDouble();
            if (!std::isfinite(d)) return std::nullopt;
            return TextToCents(betrag.ToText());
        }
        case T::Text:
            return TextToCents(*betrag.AsText());
        default:
            return std::nullopt;
    }
}

std::string AmountAsStored(const host::Variant& betrag) {
    if (betrag.type() != host::Variant::Type::Currency) return betrag.ToText();
    // All four decimals the host keeps, at least two: 12,345 stays 12,345.
    const std::int64_t scaled = betrag.ToCurrency().scaled;
    const bool negative = scaled < 0;
    const std::uint64_t a =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string decimals = std::to_string(a % 10000);
    decimals.insert(0, 4 - decimals.size(), '0');
    while (decimals.size() > 2 && decimals.back() == '0') decimals.pop_back();
    return (negative ? "-" : "") + std::to_string(a / 10000) + "," + decimals;
}

std::string SumText(std::int64_t cents) {
    std::string digits = std::to_string(cents < 0 ? -cents : cents);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, ",");
    return cents < 0 ? "-" + digits : digits;
}

}  // namespace kmdta::dtaus
