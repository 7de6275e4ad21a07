/*
 * Works out TARGET2 business days from day serials and builds due dates and mandate lapse dates on
 * them. Every function first cuts its argument to the whole day, so a time of day never shifts a
 * result. Weekday and Easter are both computed, so no year table needs upkeep.
 */
#include "host/BusinessDays.h"

#include <cmath>

namespace host::calendar {
namespace {

// The serial number of a calendar day; 30 December 1899 (serial 0) was a Saturday.
double DaySerial(Date d) { return std::floor(d.serial); }

Date FromDaySerial(double serial) { return Date{serial}; }

// 0 Sunday .. 6 Saturday.
int Weekday(double daySerial) {
    const long long n = static_cast<long long>(daySerial);
    // Serial 0 is a Saturday, so adding 6 maps it to 6; the second modulo keeps negative serials
    // (days before 1899) within 0..6.
    return static_cast<int>(((n + 6) % 7 + 7) % 7);
}

struct FixedClosingDay {
    int month;
    int day;
};
constexpr FixedClosingDay kFixedClosingDays[] = {{1, 1}, {5, 1}, {12, 25}, {12, 26}};

// Days relative to Easter Sunday on which TARGET2 is closed.
constexpr int kEasterClosingOffsets[] = {-2 /* Good Friday */, +1 /* Easter Monday */};

}  // namespace

Date Easter(int year) {
    // The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return Date::FromParts(year, month, day);
}

bool IsBusinessDay(Date day) {
    const double serial = DaySerial(day);
    const int weekday = Weekday(serial);
    if (weekday == 0 || weekday == 6) return false;
    const Date::Parts p = FromDaySerial(serial).Split();
    for (const auto& c : kFixedClosingDays)
        if (p.month == c.month && p.day == c.day) return false;
    // Easter of the day's own year, compared as a whole-day serial.
    const double easter = DaySerial(Easter(p.year));
    for (int offset : kEasterClosingOffsets)
        if (serial == easter + offset) return false;
    return true;
}

Date NextBusinessDay(Date day) {
    double serial = DaySerial(day);
    while (!IsBusinessDay(FromDaySerial(serial))) serial += 1;
    return FromDaySerial(serial);
}

Date AddBusinessDays(Date day, int n) {
    Date d = NextBusinessDay(day);
    // Each step moves one day past the last result, then on to a business day, so closing days are
    // skipped rather than counted.
    for (int i = 0; i < n; ++i) d = NextBusinessDay(FromDaySerial(d.serial + 1));
    return d;
}

Date EarliestDueDate(Date today, bool bDirectDebit) {
    return AddBusinessDays(today, bDirectDebit ? 1 : 0);
}

Date PossibleDueDate(Date due, Date today, bool bDirectDebit) {
    const Date earliest = EarliestDueDate(today, bDirectDebit);
    const Date candidate = NextBusinessDay(due);
    // A due date on a Saturday moves to Monday; one before the earliest date becomes that date and
    // moves no further.
    return candidate < earliest ? earliest : candidate;
}

Date MandateLastValidDay(Date lastUseOrSigned) {
    const Date::Parts p = lastUseOrSigned.Split();
    // Months are counted from year zero so that adding 36 carries into the year: 29 Feb 2020 gives
    // month 2 of 2023, whose last day is 28, so the result is 28 Feb 2023.
    const int months = p.year * 12 + (p.month - 1) + kMandateLapseMonths;
    const int year = months / 12;
    const int month = months % 12 + 1;
    // The first of the next month less one day: the month's last day.
    const Date monthEnd =
        Date{Date::FromParts(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1).serial -
             1.0};
    const int lastDay = monthEnd.Split().day;
    return Date::FromParts(year, month, p.day < lastDay ? p.day : lastDay);
}

bool MandateLapsed(Date lastUseOrSigned, Date due) {
    // A debit due on the last valid day itself still passes; only a later day lapses the mandate.
    return DaySerial(due) > MandateLastValidDay(lastUseOrSigned).serial;
}

}  // namespace host::calendar
