// The waiting direct debits of the debit list, by payer: one payer is one name, IBAN and
// mandate reference, with every entry that will be debited under them and the due date the
// run will give it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Variant.h"
#include "sepa/EntryTerms.h"

namespace kmdta::prenotify {

struct Debit {
    host::Date dtDue;  // the day the run's file will carry
    std::int64_t cents = 0;
    std::string sPurpose;
};

struct Payer {
    std::string sName;
    std::string sIban;
    std::string sMandat;
    std::vector<Debit> debits;  // by due date
    std::int64_t SumCents() const;
};

// A waiting entry the run will refuse, with the reason: it is not announced.
struct NotAnnounced {
    std::string sName;
    std::string sBetrag;
    std::string sReason;
};

struct WaitingDebits {
    std::vector<Payer> payers;  // by name, IBAN and mandate reference
    std::vector<NotAnnounced> notAnnounced;
    long lRefusedInList = 0;  // entries with a refusal in BANK, left to be corrected
};

// The direct debits of the list that wait for the next run: not refused (no reason in BANK)
// and not transmitted ("OK" in BLZ). `dtToday` is the calendar day of the run.
WaitingDebits ReadWaitingDebits(modSepaLists::DueDatePolicy policy, host::Date dtToday);

}  // namespace kmdta::prenotify
