// One entry of the debit list with every value the window lets a person change, read from and
// written to the host's record. The list view SaveDebitEntries stores carries the older
// fields only (payer, account, amount, purpose, source, duplicate-check key); the SEPA values
// of a stored entry are written by the host, as for every entry it collects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/Host.h"

namespace hostapp {

struct DebitEntry {
    std::string oid;  // the list record; empty for an entry not stored yet
    std::string payer, iban, bic, firstLine, secondLine, mandate, art;
    std::string sequence = "E";    // "E" first, "F" follow-up, "O" one-off, "L" final debit
    std::string instrument = "L";  // "L" direct debit, "G" credit transfer
    std::string currency = "EUR";
    std::int64_t cents = 0;
    std::optional<host::Date> dueDate, signedOn;
    // Kept from the record: where the entry came from and its mandate record.
    std::string dupCheck, source, mandateTable, mandateOid;
    // What identifies the payment (the collection step's key): kept through every change, so
    // that collecting its source again for the same date still finds it.
    std::string paymentKey;
    std::string account, bankCode;  // legacy account of a DTAUS entry
};

// The entry stored under `oid` in the debit list; AutomationError when it is gone.
DebitEntry LoadEntry(host::Database& db, const std::string& oid);

// The duplicate-check key of a changed entry: the source record's id (the first 38
// characters of the old key) with the new instrument and date; a fresh id for an entry
// typed in by hand, so that the archive keeps it apart from every other.
std::string EntryKey(const DebitEntry& entry);

// The check of a value that must be filled in: "Bitte ausfüllen." for blanks only.
std::string RequiredProblem(std::string_view value);

// "12,50": the amount as the host reads a money text.
std::string AmountText(std::int64_t cents);

}  // namespace hostapp
