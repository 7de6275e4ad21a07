// Amounts of the pre-notifications: the entry's BETRAG in whole cents, and the German form
// the letters and the mail-merge file show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/Variant.h"

namespace kmdta::prenotify {

// The amount in cents when it is above zero and whole cents; nullopt otherwise (the run
// refuses such an amount, so it is not announced).
std::optional<std::int64_t> CentsOf(const host::Variant& vBetrag);

// "1.234,56 €".
std::string EuroText(std::int64_t cents);

}  // namespace kmdta::prenotify
