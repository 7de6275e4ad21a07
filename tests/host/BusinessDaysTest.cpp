// The TARGET2 calendar: Easter over centuries, the closing days of several years, and the
// due date a submission on a given day can reach.
#include <gtest/gtest.h>

#include "host/BusinessDays.h"

namespace {

using host::Date;
namespace cal = host::calendar;

// Builds a Date from year, month and day with no time of day, which keeps the case tables short.
Date D(int y, int m, int d) { return Date::FromParts(y, m, d); }

// Dates are compared as formatted text, so a failure prints readable dates rather than serial
// numbers.
TEST(BusinessDays, EasterSunday) {
    struct Case {
        int year, month, day;
    };
    // Among them the earliest (22 March) and the latest (25 April) Easter there can be.
    const Case cases[] = {{1818, 3, 22}, {1943, 4, 25}, {2000, 4, 23}, {2008, 3, 23},
                          {2011, 4, 24}, {2019, 4, 21}, {2024, 3, 31}, {2025, 4, 20},
                          {2026, 4, 5},  {2027, 3, 28}, {2038, 4, 25}, {2285, 3, 22}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(cal::Easter(c.year).Format("yyyy-MM-dd"),
                  D(c.year, c.month, c.day).Format("yyyy-MM-dd"));
    }
}

// Mixes weekends, fixed holidays, the Easter days of four years, and days that stay open although
// they are holidays elsewhere: 24 and 31 December, 3 October 2025, and Ascension. 3 October 2026
// is closed only because it falls on a Saturday.
TEST(BusinessDays, ClosingDaysOfSeveralYears) {
    struct Case {
        Date day;
        bool open;
        const char* what;
    };
    const Case cases[] = {
        {D(2024, 3, 29), false, "Karfreitag 2024"},
        {D(2024, 4, 1), false, "Ostermontag 2024"},
        {D(2024, 3, 28), true, "Gründonnerstag"},
        {D(2024, 4, 2), true, "Dienstag nach Ostern"},
        {D(2025, 4, 18), false, "Karfreitag 2025"},
        {D(2025, 4, 21), false, "Ostermontag 2025"},
        {D(2026, 4, 3), false, "Karfreitag 2026"},
        {D(2026, 4, 6), false, "Ostermontag 2026"},
        {D(2027, 3, 26), false, "Karfreitag 2027"},
        {D(2027, 3, 29), false, "Ostermontag 2027"},
        {D(2026, 1, 1), false, "Neujahr"},
        {D(2026, 5, 1), false, "1. Mai"},
        {D(2026, 12, 24), true, "Heiligabend"},
        {D(2026, 12, 25), false, "1. Weihnachtstag"},
        {D(2026, 12, 26), false, "2. Weihnachtstag"},
        {D(2026, 12, 31), true, "Silvester"},
        {D(2026, 12, 12), false, "Samstag"},
        {D(2026, 12, 13), false, "Sonntag"},
        {D(2026, 12, 14), true, "Montag"},
        {D(2026, 10, 3), false, "3. Oktober (Samstag)"},
        {D(2025, 10, 3), true, "3. Oktober: kein TARGET2-Feiertag"},
        {D(2024, 5, 9), true, "Himmelfahrt: kein TARGET2-Feiertag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cal::IsBusinessDay(c.day), c.open) << c.day.Format("dd.MM.yyyy");
    }
}

// A late hour on a closing day does not open it. NextBusinessDay of an open day at 18:00 equals
// that day at midnight, so the result carries no time of day.
TEST(BusinessDays, TimeOfDayIsIgnored) {
    EXPECT_FALSE(cal::IsBusinessDay(Date::FromParts(2026, 12, 25, 23, 59, 59)));
    EXPECT_EQ(cal::NextBusinessDay(Date::FromParts(2026, 12, 24, 18, 0, 0)), D(2026, 12, 24));
}

// PossibleDueDate takes the due date first, then the submission day, then whether it is a debit.
// Worked cases: a debit cannot fall due on its submission day, so Monday 14 Dec gives Tuesday 15
// Dec, while a transfer keeps 14 Dec. From Sunday 13 Dec a debit reaches Tuesday 15 and a transfer
// Monday 14. Over Easter, Thursday 2 Apr 2026 with Good Friday as due date skips Friday, the
// weekend and Easter Monday to Tuesday 7 Apr.
TEST(BusinessDays, DueDateASubmissionCanReach) {
    struct Case {
        Date today, due;
        bool debit;
        Date expected;
        const char* what;
    };
    const Case cases[] = {
        {D(2026, 12, 14), D(2026, 12, 20), true, D(2026, 12, 21), "Sonntag -> Montag"},
        {D(2026, 12, 14), D(2026, 12, 25), true, D(2026, 12, 28), "Weihnachten -> Montag"},
        {D(2026, 12, 14), D(2027, 1, 1), true, D(2027, 1, 4), "Neujahr -> Montag"},
        {D(2026, 12, 14), D(2026, 11, 1), true, D(2026, 12, 15), "vergangen -> nächster möglicher"},
        {D(2026, 12, 14), D(2026, 12, 14), true, D(2026, 12, 15), "Lastschrift heute fällig"},
        {D(2026, 12, 14), D(2026, 12, 14), false, D(2026, 12, 14), "Überweisung heute"},
        {D(2026, 12, 13), D(2026, 12, 13), true, D(2026, 12, 15), "am Sonntag eingereicht"},
        {D(2026, 12, 13), D(2026, 12, 13), false, D(2026, 12, 14), "Überweisung am Sonntag"},
        {D(2026, 12, 24), D(2026, 12, 24), true, D(2026, 12, 28), "vor den Feiertagen"},
        {D(2026, 4, 2), D(2026, 4, 3), true, D(2026, 4, 7), "über Ostern"},
        {D(2026, 12, 14), D(2026, 12, 18), true, D(2026, 12, 18), "ein Freitag bleibt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cal::PossibleDueDate(c.due, c.today, c.debit).Format("dd.MM.yyyy"),
                  c.expected.Format("dd.MM.yyyy"));
    }
}

// Only open days are counted. From Wednesday 23 Dec, 24 Dec is the first day; the 25th, 26th and
// 27th are closed, so Monday 28 is the second. Adding 0 to Saturday 19 Dec still moves to Monday
// 21.
TEST(BusinessDays, CountsOverClosingDays) {
    EXPECT_EQ(cal::AddBusinessDays(D(2026, 12, 23), 2), D(2026, 12, 28));
    EXPECT_EQ(cal::AddBusinessDays(D(2026, 12, 19), 0), D(2026, 12, 21));
}

// The last valid day is the same calendar day 36 months on. A time of day on the last use (serial
// + 0.75, i.e. 18:00) does not change it: the result is the plain date.
TEST(BusinessDays, AMandateLapsesThirtySixMonthsAfterItsLastUse) {
    struct Case {
        Date lastUse, lastValid;
    };
    const Case cases[] = {
        {D(2021, 3, 15), D(2024, 3, 15)},
        {D(2021, 12, 31), D(2024, 12, 31)},
        {D(2021, 2, 28), D(2024, 2, 28)},
        // 29 February has no twin three years on: the month's last day.
        {D(2020, 2, 29), D(2023, 2, 28)},
        {Date{D(2021, 5, 31).serial + 0.75}, D(2024, 5, 31)},
    };
    // The mandate holds through its whole last valid day, noon included (+0.5), and lapses from
    // the following day (+1).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastUse.Format("yyyy-MM-dd"));
        EXPECT_EQ(cal::MandateLastValidDay(c.lastUse), c.lastValid);
        EXPECT_FALSE(cal::MandateLapsed(c.lastUse, c.lastValid));
        EXPECT_FALSE(cal::MandateLapsed(c.lastUse, Date{c.lastValid.serial + 0.5}));
        EXPECT_TRUE(cal::MandateLapsed(c.lastUse, Date{c.lastValid.serial + 1}));
    }
}

}  // namespace
