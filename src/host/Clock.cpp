/*
 * Reads the process-wide test clock from the environment as a local instant, or yields nothing so
 * that the system clock stays in force.
 */
#include "host/Clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace host {

std::optional<Date> SetClock() {
#ifdef KMDTA_TEST_HOOKS
    const char* text = std::getenv(kClockVariable);
    if (!text || !*text) return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char rest = 0;
    // Exactly six fields must match; any character after the seconds fills rest and makes seven.
    if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &rest) != 6)
        return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(y),
                                          std::chrono::month(static_cast<unsigned>(mo)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    // day.ok() refuses impossible days such as 2023-02-29.
    if (y < 100 || !day.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    return Date::FromParts(y, mo, d, h, mi, s);
#else
    return std::nullopt;  // a build without the test hooks keeps the system clock
#endif
}

}  // namespace host
