// The calendar SEPA payments settle on: the TARGET2 business days. A day is one unless it is
// a Saturday, a Sunday, New Year's Day, Good Friday, Easter Monday, Labour Day (1 May),
// Christmas Day or St Stephen's Day (26 December). The closing days are computed for any
// year (Easter by the Gregorian computus), never listed year by year.
//
// Every function takes the calendar day of its argument; a time of day is ignored, and a
// date returned has none.
#pragma once

#include "host/Variant.h"

namespace host::calendar {

// Easter Sunday of a year of the Gregorian calendar.
Date Easter(int year);

bool IsBusinessDay(Date day);

// The day itself when it is a business day, else the next one.
Date NextBusinessDay(Date day);

// The business day `n` business days after `day` (n >= 0; 0 gives NextBusinessDay(day)).
Date AddBusinessDays(Date day, int n);

// The earliest due date a file handed to the bank on `today` can carry. A submission on a
// closing day counts from the next business day. A direct debit (CORE or B2B) must reach the
// payer's bank one business day before it is due; a credit transfer may be executed on the
// day it is submitted.
Date EarliestDueDate(Date today, bool bDirectDebit);

// The due date a payment can keep: `due` when it is a business day not before the earliest
// due date of a submission on `today`, else the first business day that is both.
Date PossibleDueDate(Date due, Date today, bool bDirectDebit);

// A direct debit mandate lapses when no debit was presented under it for 36 months: counted
// from its last debit, or from its signature when it was never used. The last day a debit
// may still fall due (the same day 36 months later; the month's last day when that month is
// shorter).
inline constexpr int kMandateLapseMonths = 36;
Date MandateLastValidDay(Date lastUseOrSigned);
// Whether a debit due on `due` comes too late for a mandate last used (or signed) on
// `lastUseOrSigned`.
bool MandateLapsed(Date lastUseOrSigned, Date due);

}  // namespace host::calendar
