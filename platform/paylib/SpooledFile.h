// An exchange file between sevSEPA_CreateFile and its note: the groups with their counts and
// sums in memory; each record's transaction, and what the note shows of it, put aside as the
// record comes, in unnamed temporary files beside the exchange file. The header of the file
// and of each group (their counts and sums) is known only at the end; the memory the library
// needs does not grow with the number of records.
#pragma once

#include <string>

#include "paylib/ChunkedOut.h"
#include "paylib/HtmlNote.h"
#include "paylib/Model.h"
#include "paylib/Spool.h"

namespace paylib {

class SpooledFile {
public:
    // Sets the path and creates the temporary files in its folder; false when they cannot be.
    bool Open(const std::string& path);

    SepaFile& Data() { return data_; }
    const SepaFile& Data() const { return data_; }

    // Adds a record accepted for the last group: counts it, and puts aside its transaction
    // and its rows of the note.
    void Add(const Record& record);

    // The XML document; false when what was put aside is incomplete (a full disk) or the sink
    // refused a piece.
    bool WritePain(const TextSink& sink);
    // Gives up the transactions put aside, once the file is written: only the note needs
    // what was put aside after that.
    void DropTransactions() { transactions_ = Spool(); }
    // The note; false as for WritePain.
    bool WriteNote(const NoteExtras& extras, const TextSink& sink);

private:
    SepaFile data_;
    Spool transactions_;    // the XML of every transaction, group after group
    Spool forNote_;         // what the note shows of each record
    bool amended_ = false;  // a record carries the amendment of its mandate
};

}  // namespace paylib
