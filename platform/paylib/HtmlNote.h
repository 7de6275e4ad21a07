// The accompanying note of an exchange file: a printable HTML page (UTF-8) for the bank
// clerk and the user.
#pragma once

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

// Writes the note of file to sink, in pieces; false when the sink refused one.
bool WriteHtmlNote(const SepaFile& file, const NoteExtras& extras, const TextSink& sink);

}  // namespace paylib
