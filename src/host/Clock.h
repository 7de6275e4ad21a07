// The clock can be set for a whole process: KMDTA_NOW="yyyy-mm-ddThh:mm:ss" (local time)
// makes Date::Now() and Date::Today() answer that instant instead of the system clock's, for
// the process and every program it starts. Tests use it so that what a run writes as
// "today" does not depend on the day they run. Unset, empty or not such an instant: the
// system clock, as without it.
//
// A test-only hook: only a build with KMDTA_TEST_HOOKS (the test build, cmake/TestHooks.cmake)
// reads the variable; the release build always goes by the system clock.
#pragma once

#include <optional>

#include "host/Variant.h"

namespace host {

inline constexpr const char* kClockVariable = "KMDTA_NOW";

// The instant KMDTA_NOW sets; none when the system clock is in force (always in a build
// without the test hooks).
std::optional<Date> SetClock();

}  // namespace host
