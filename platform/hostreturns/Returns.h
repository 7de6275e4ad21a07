// Returned and rejected direct debits from the bank's camt files: each matched to its
// archived entry and recorded in the returns table; the source record's confirmation undone
// as the run made it (an invoice open again); a mandate that no longer holds ended for the
// collection step. Reading a file again changes nothing.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"
#include "hostreturns/Camt.h"
#include "hostreturns/ReasonCodes.h"

namespace hostreturns {

enum class Outcome {
    Recorded,         // matched and acted on now
    AlreadyRecorded,  // matched, and recorded by an earlier reading
    Unmatched,        // no archived entry fits
    Ambiguous,        // more than one fits: none is taken
};

struct Line {
    std::string file;
    ReturnLine line;
    Reason reason;
    Outcome outcome = Outcome::Unmatched;
    bool byEndToEndId = false;
    // The archived entry it matched.
    std::string payer, purpose, sourceTable, sourceOid;
    host::Date due;
    std::vector<std::string> actions;  // what was done, German
    std::vector<std::string> warnings;
};

struct File {
    std::string path;
    std::string kind;  // empty when the file was refused
    long entries = 0;
    std::string error;
};

struct Result {
    std::vector<File> files;
    std::vector<Line> lines;
    bool Failed() const;  // a file refused or not stored
};

// Each file is one unit: all of its returns are stored or none. A file that cannot be
// read is listed with its error and leaves the database as it was.
Result ProcessReturns(host::Database& db, const std::vector<std::string>& files);

}  // namespace hostreturns
