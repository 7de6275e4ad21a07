// What the collection step takes from the archive for the amendment of a mandate: the last
// direct debit sent under each mandate (which also tells a mandate ended by a final debit), by its
// mandate record (MandatTabelle, MandatOid) or, for an entry archived without it, by its reference;
// and the creditor identifiers files of direct debits went out under (host/CreditorIds.h). Read
// once per collection.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/Host.h"

namespace hostdb::collect {

// What changed of a mandate since its last debit, as the debit list keeps it: the values of
// the last debit (empty: unchanged), and "SMNDA" in bankwechsel when the payer moved to
// another bank (the debit is then a first one again).
struct MandateChange {
    std::string mandatBisher, glaeubigerIdBisher, ibanBisher, bankwechsel;
    // The debit is a first one again: after a change of bank, or under a new mandate (another
    // reference) after the final debit of the old one, which is no amendment.
    bool first = false;
    bool Any() const {
        return !mandatBisher.empty() || !glaeubigerIdBisher.empty() || !ibanBisher.empty() ||
               !bankwechsel.empty();
    }
};

// The mandate of a debit collected now.
struct MandateNow {
    std::string_view table, oid;  // the mandate record
    std::string_view reference, iban, bic;
};

class LastDebits {
public:
    explicit LastDebits(host::Database& db);

    // Nothing changed for a mandate that has no debit in the archive.
    MandateChange Changes(const MandateNow& now) const;
    // Why no debit may follow: the mandate's last debit was its final one (FNAL) under the
    // same reference; none otherwise.
    std::optional<std::string> Ended(const MandateNow& now) const;

private:
    struct Debit {
        std::string mandat, iban, bic;
        host::Date date;
        bool final = false;  // sequence "L"
    };
    // The mandate's last debit, or nullptr.
    const Debit* Last(const MandateNow& now) const;
    struct CreditorId {
        host::Date since;
        std::string id;  // blanks removed, capitals
    };
    // The identifier a debit due on `due` went out under: the one in use since the latest
    // day not after it (a debit is due after the day it is sent), before the first day the
    // first one.
    const std::string& CreditorIdOn(const host::Date& due) const;

    std::unordered_map<std::string, Debit> byRecord_, byReference_;
    std::vector<CreditorId> creditorIds_;  // oldest first; empty: nothing to compare
    std::string creditorId_;               // the present one
};

// Whether two accounts are held at one bank: for two German IBANs their bank codes, else
// the first eight characters of two BICs; without either, only the same IBAN.
bool SameBank(std::string_view ibanA, std::string_view bicA, std::string_view ibanB,
              std::string_view bicB);

}  // namespace hostdb::collect
