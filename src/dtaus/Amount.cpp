#include "dtaus/Amount.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kmdta::dtaus {
namespace {

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Whole part and decimals, both plain digit strings, to cents. Decimals beyond the second
// must be zeros; the whole part may not overflow.
std::optional<std::int64_t> ToCents(std::string_view whole, std::string_view decimals) {
    if (!AllDigits(whole) || (!decimals.empty() && !AllDigits(decimals))) return std::nullopt;
    for (size_t i = 2; i < decimals.size(); ++i)
        if (decimals[i] != '0') return std::nullopt;
    std::int64_t euros = 0;
    for (char c : whole) {
        if (euros > 9'000'000'000'000'000LL / 100 / 10) return std::nullopt;
        euros = euros * 10 + (c - '0');
    }
    std::int64_t cents = 0;
    for (size_t i = 0; i < 2; ++i)
        cents = cents * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    return euros * 100 + cents;
}

// German grouping: 1 to 3 digits, then groups of "." and 3 digits.
bool GroupedWhole(std::string_view s, std::string& digits) {
    digits.clear();
    size_t first = s.find('.');
    if (first == 0 || first > 3) return false;
    digits = s.substr(0, first);
    for (size_t i = first; i < s.size(); i += 4) {
        if (s[i] != '.' || i + 4 > s.size()) return false;
        digits += s.substr(i + 1, 3);
    }
    return AllDigits(digits);
}

std::optional<std::int64_t> TextToCents(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    if (s.empty()) return std::nullopt;

    const size_t comma = s.find(',');
    if (comma != std::string_view::npos) {
        if (s.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
        std::string_view whole = s.substr(0, comma);
        std::string_view decimals = s.substr(comma + 1);
        if (decimals.empty()) return std::nullopt;
        if (whole.find('.') == std::string_view::npos) return ToCents(whole, decimals);
        std::string digits;
        if (!GroupedWhole(whole, digits)) return std::nullopt;
        return ToCents(digits, decimals);
    }
    const size_t point = s.find('.');
    if (point == std::string_view::npos) return ToCents(s, {});
    // A single point with one or two digits behind it can only be a decimal point.
    std::string_view decimals = s.substr(point + 1);
    if (decimals.empty() || decimals.size() > 2) return std::nullopt;
    return ToCents(s.substr(0, point), decimals);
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
            if (v < 0 || v > 9'000'000'000'000'000LL / 100) return std::nullopt;
            return v * 100;
        }
        case T::Double: {
            const double c = betrag.ToDouble() * 100.0;
            if (!std::isfinite(c) || c < 0 || c > 9e15) return std::nullopt;
            const double r = std::round(c);
            if (std::fabs(c - r) > 1e-6 * std::max(1.0, r)) return std::nullopt;
            return static_cast<std::int64_t>(r);
        }
        case T::Text:
            return TextToCents(*betrag.AsText());
        default:
            return std::nullopt;
    }
}

std::string SumText(std::int64_t cents) {
    std::string digits = std::to_string(cents < 0 ? -cents : cents);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, ",");
    return cents < 0 ? "-" + digits : digits;
}

}  // namespace kmdta::dtaus
