// Writing a correction back to where the entry came from: an entry of the debit list names
// its source table (HerkunftsTabelle) and, in the first 38 characters of its duplicate-check
// key, the source record. Which field of which record gave the payer, IBAN, BIC or mandate
// reference follows from the table setting: a plain field reference ("Feld" or
// "Tabelle->Feld" of the source table, of the entry's mandate table or of a table the source
// record links to by an object id) can take the corrected value back; an expression that
// computes the value cannot.
#pragma once

#include <string>
#include <vector>

#include "DebitEntry.h"
#include "host/Host.h"

namespace hostapp {

struct WriteBackItem {
    std::string label;  // "Zahler", "IBAN", "BIC", "Mandatsreferenz"
    std::string oldValue, newValue;
    // Where the value goes; table empty when it cannot go back, with the reason in `problem`.
    std::string table, field, oid;
    std::string problem;
    bool Writable() const { return problem.empty(); }
};

struct WriteBackPlan {
    std::vector<WriteBackItem> items;  // one per corrected value
    std::string source;                // the source table, for the question
    bool AnyWritable() const;
};

// The corrected values of `after` against `before` (the entry as stored) and where each
// would go. An entry without a source record (typed in by hand, or its record deleted) gives
// items that all carry the reason.
WriteBackPlan PlanWriteBack(host::Database& db, const DebitEntry& before, const DebitEntry& after);

// Writes the values that can go back, inside the caller's transaction, and returns the
// payment key the entry must carry afterwards: the one the collection step computes from the
// source as it now is, so that collecting it again for the same date finds this entry.
std::string ApplyWriteBack(host::Database& db, const WriteBackPlan& plan, const DebitEntry& before,
                           const DebitEntry& after);

// The field of `table` that a table-setting expression names plainly, or the empty text.
// Fills `linkedTable` with the table it belongs to ("" for the source table itself).
std::string PlainFieldOf(const std::string& expression, const std::string& table,
                         std::string& linkedTable);

}  // namespace hostapp
