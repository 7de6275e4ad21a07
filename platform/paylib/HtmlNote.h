// The accompanying note of an exchange file: a printable HTML page (UTF-8) for the bank
// clerk and the user.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "paylib/ChunkedOut.h"
#include "paylib/Model.h"

namespace paylib {

// What the caller adds to the next note (the note properties of sevSEPA_SetProperty).
struct NoteExtras {
    struct Refused {
        std::string payer, amount, reason;
    };
    struct Moved {
        std::string payer, amount, from, to;
    };
    std::string fileName;  // shown as the file's name; empty: the name written to
    std::vector<Refused> refused;
    std::vector<Moved> moved;

    // Takes the property name ("NoteFileName", "NoteRefused", "NoteMoved"; any case) with
    // its value (fields separated by tabs); false for a name that is none of them.
    bool Set(std::string_view name, std::string_view value);
};

// The rows of the note that come one a record, made from what was put aside of the records:
// those of the single payments (each group's row before its first record's) and those of the
// amended mandates. Each hands its rows to a sink; false when they cannot be had complete.
struct NoteRows {
    std::function<bool(const TextSink&)> records;
    std::function<bool(const TextSink&)> amended;
    bool anyAmended = false;
};

// The row of a group among the single payments (debits: of direct debits), number counting
// the groups with records from 1.
void AppendGroupRow(std::string& out, bool debits, std::size_t number, const Group& group);
// The row of a record among the single payments, number counting the file's records from 1.
void AppendRecordRow(std::string& out, bool debits, std::size_t number, const Record& record);
// The row of a record among the amended mandates; nothing when it carries no amendment.
void AppendAmendedRow(std::string& out, const Record& record);

// Writes the note of file to sink, in pieces; false when the sink refused one or rows failed.
bool WriteHtmlNote(const SepaFile& file, const NoteExtras& extras, const NoteRows& rows,
                   const TextSink& sink);

}  // namespace paylib
