// A settable clock for tests.
#pragma once

#include <string>

#include "support/Environment.h"

namespace kmdta::test {

// The clock of the program under test set to one instant, for this process and every
// program it starts, so that "today" in a test never depends on the day it runs.
class FixedClock {
public:
    // Tuesday, 5 March 2024, 14:07:09 local time: the instant tests expect.
    static constexpr const char* kInstant = "2024-03-05T14:07:09";
    static constexpr const char* kDay = "05.03.2024";  // dd.mm.yyyy

    explicit FixedClock(const std::string& instant = kInstant);

private:
    ScopedEnv env_;
};

}  // namespace kmdta::test
