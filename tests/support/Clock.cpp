/*
 * Pins the host clock variable to an instant for this object's lifetime.
 */
#include "support/Clock.h"

#include "host/Clock.h"

namespace kmdta::test {

FixedClock::FixedClock(const std::string& instant) : env_(host::kClockVariable, instant) {}

}  // namespace kmdta::test
