// Raised by a worker that this build does not have yet, so that the entry method shows
// a clear message and returns its empty result.
#pragma once

#include <string>

#include "common/CAddonError.h"
#include "host/AutomationError.h"

namespace kmdta {
[[noreturn]] inline void NotBuilt(const std::string& what) {
    throw host::AutomationError(kErrNotBuilt, what,
                                what + " ist in diesem Build noch nicht verfügbar.");
}
}  // namespace kmdta
