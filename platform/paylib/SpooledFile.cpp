#include "paylib/SpooledFile.h"

#include "paylib/PainWriter.h"

namespace paylib {

bool SpooledFile::Open(const std::string& path) {
    data_.path = path;
    return transactions_.Open(path) && noteRows_.Open(path) && amendedRows_.Open(path);
}

void SpooledFile::Add(const Record& record) {
    Group& g = data_.groups.back();
    const bool debits =
        data_.instrument.value_or(Instrument::DirectDebit) == Instrument::DirectDebit;
    if (g.count == 0) {
        g.bodyBegin = transactions_.Size();
        AppendGroupRow(noteRows_.Buffer(), debits, ++groupsWithRecords_, g);
    }
    AppendTransaction(transactions_.Buffer(), data_.format, record);
    g.bodyEnd = transactions_.Size();
    ++g.count;
    g.cents += record.cents;
    AppendRecordRow(noteRows_.Buffer(), debits, ++records_, record);
    AppendAmendedRow(amendedRows_.Buffer(), record);
    transactions_.Spill();
    noteRows_.Spill();
    amendedRows_.Spill();
}

bool SpooledFile::WritePain(const TextSink& sink) {
    return paylib::WritePain(
        data_,
        [&](const Group& g, const TextSink& to) {
            return transactions_.CopyTo(g.bodyBegin, g.bodyEnd, to);
        },
        sink);
}

bool SpooledFile::WriteNote(const NoteExtras& extras, const TextSink& sink) {
    const NoteRows rows{
        [&](const TextSink& to) { return noteRows_.CopyTo(0, noteRows_.Size(), to); },
        [&](const TextSink& to) { return amendedRows_.CopyTo(0, amendedRows_.Size(), to); },
        amendedRows_.Size() > 0};
    return WriteHtmlNote(data_, extras, rows, sink);
}

}  // namespace paylib
