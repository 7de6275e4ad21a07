// The settable clock: KMDTA_NOW sets the instant of Date::Now() and Date::Today(); anything
// but a whole, valid instant leaves the system clock in force.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/Clock.h"
#include "host/Variant.h"
#include "support/Environment.h"

namespace {

using host::Date;

TEST(Clock, SetInstantIsNowAndItsDayIsToday) {
    const kmdta::test::ScopedEnv env(host::kClockVariable, "2024-02-29T23:59:58");
    EXPECT_EQ(Date::Now().Format("yyyy-MM-dd hh:mm:ss"), "2024-02-29 23:59:58");
    EXPECT_EQ(Date::Today().Format("yyyy-MM-dd hh:mm:ss"), "2024-02-29 00:00:00");
}

TEST(Clock, AnythingElseLeavesTheSystemClock) {
    for (const char* text : {"", "morgen", "2024-02-30T12:00:00", "2024-03-05T24:00:00",
                             "2024-03-05 14:07:09", "2024-03-05T14:07:09Z", "2024-03-05"}) {
        SCOPED_TRACE(text);
        ::unsetenv(host::kClockVariable);
        const double before = Date::Now().serial;
        double during;
        {
            const kmdta::test::ScopedEnv env(host::kClockVariable, text);
            during = Date::Now().serial;
        }
        const double after = Date::Now().serial;
        EXPECT_LE(before, during);
        EXPECT_LE(during, after);
    }
}

}  // namespace
