/*
 * Turns BETRAG into whole cents, refusing zero, negative and fractional-cent amounts, and writes
 * cents in German notation with thousands dots and a decimal comma.
 */
#include "prenotify/Money.h"

#include "host/AutomationError.h"

namespace kmdta::prenotify {

std::optional<std::int64_t> CentsOf(const host::Variant& vBetrag) {
    if (vBetrag.IsEmpty() || vBetrag.IsNull()) return std::nullopt;
    try {
        const std::int64_t units = vBetrag.ToCurrency().scaled;  // 1/10000 of a euro
        // 12.34 € gives 123400 units and 1234 cents; 12.345 € gives 123450 units, whose remainder
        // 50 refuses it.
        if (units <= 0 || units % 100 != 0) return std::nullopt;
        return units / 100;
    } catch (const host::AutomationError&) {
        return std::nullopt;
    }
}

std::string EuroText(std::int64_t cents) {
    const bool bNegative = cents < 0;
    // Negated in unsigned arithmetic, so even the most negative int64 value has a magnitude.
    const std::uint64_t n =
        bNegative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    std::string sWhole = std::to_string(n / 100);
    // A dot is put every three digits from the right: 1234567 becomes "1.234.567".
    for (int i = static_cast<int>(sWhole.size()) - 3; i > 0; i -= 3) sWhole.insert(i, ".");
    const std::uint64_t rest = n % 100;
    // The cents always take two digits: 5 becomes "05".
    return (bNegative ? "-" : "") + sWhole + "," + (rest < 10 ? "0" : "") + std::to_string(rest) +
           " €";
}

}  // namespace kmdta::prenotify
