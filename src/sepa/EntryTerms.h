// The terms an entry goes out with, decided the same way before a run (for the
// pre-notifications) and in it: its due date (the policy for dates the bank would not take,
// the scheme of a direct debit, the date the bank can still accept for a submission today)
// and its purpose text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/BusinessDays.h"
#include "host/Variant.h"

namespace kmdta::modSepaLists {

// What the run decided for one entry before its walk: the library's instrument of its group,
// and the due date entered when the entry's date was moved to the next possible one.
struct RowPlan {
    std::int32_t lScheme = 0;  // kSchemeCore or kSchemeB2B; always kSchemeCore for transfers
    std::optional<host::Date> dtRequested;
};
inline constexpr std::int32_t kSchemeCore = 0;
inline constexpr std::int32_t kSchemeB2B = 1;

// How the run treats a due date the bank would not accept: the database property
// "KMSEPA_Faelligkeit", "Verschieben" (empty: the default) or "Ablehnen".
enum class DueDatePolicy { Move, Refuse };
// False, after a message, when the property holds another word.
bool GetDueDatePolicy(DueDatePolicy& policy);
// The scheme of a direct debit's Lastschriftart; nullopt for a kind the run does not know.
std::optional<std::int32_t> SchemeOf(std::string_view sLastschriftart);
// A date field's value; nullopt when it holds no date.
std::optional<host::Date> DateOf(const host::Variant& value);

// The possible due date of a day, for a submission today. The earliest date is the same for
// every entry, and the entries of a list share a few due dates: both are worked out once.
class PossibleDueDates {
public:
    PossibleDueDates(host::Date dtToday, bool bDebit)
        : dtEarliest_(host::calendar::EarliestDueDate(dtToday, bDebit)) {}
    host::Date Possible(host::Date dtDay) {
        if (dtDay != dtLastDay_) {
            dtLastDay_ = dtDay;
            const host::Date dtNext = host::calendar::NextBusinessDay(dtDay);
            dtLastPossible_ = dtNext < dtEarliest_ ? dtEarliest_ : dtNext;
        }
        return dtLastPossible_;
    }

private:
    host::Date dtEarliest_;
    host::Date dtLastDay_{-1.0};
    host::Date dtLastPossible_;
};

// What the decision reads of one entry (the fields of the debit list of the same names).
struct DueDateFacts {
    std::string sLastschriftart;  // read for direct debits only
    host::Variant vAusfuehrungsdatum;
    host::Variant vUnterschrift;  // read for direct debits only
};

// One entry's verdict: refused with a reason, or sent on `dtDue` under `plan`.
struct DueVerdict {
    std::string sRefusal;
    host::Date dtDue;
    RowPlan plan;
};

// `dtToday` is the calendar day of the run (no time of day).
DueVerdict JudgeDueDate(const DueDateFacts& facts, bool bDebit, DueDatePolicy policy,
                        host::Date dtToday, PossibleDueDates& due);

// The two purpose lines as one text: ", " only between two lines that are not blank.
std::string JoinPurpose(std::string_view sFirst, std::string_view sSecond);

}  // namespace kmdta::modSepaLists
