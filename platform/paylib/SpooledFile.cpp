#include "paylib/SpooledFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "paylib/PainWriter.h"

namespace paylib {
namespace {

// What the note shows of a record, put aside as lengths and bytes (the rows themselves are
// made when the note is written): a third of the rows' size, and no work for a file whose
// note is never asked for.
void PutNumber(std::string& out, std::uint64_t n) {
    char bytes[sizeof n];
    std::memcpy(bytes, &n, sizeof n);
    out.append(bytes, sizeof n);
}

void PutText(std::string& out, std::string_view text) {
    PutNumber(out, text.size());
    out += text;
}

void PutForNote(std::string& out, const Record& r) {
    for (const std::string* text :
         {&r.name, &r.iban, &r.bic, &r.mandateId, &r.mandateDate, &r.endToEndId, &r.purpose})
        PutText(out, *text);
    PutNumber(out, static_cast<std::uint64_t>(r.cents));
    PutNumber(out, r.amendment ? 1 + r.amendment->otherBank : 0);
    if (r.amendment)
        for (const std::string* text :
             {&r.amendment->mandateId, &r.amendment->creditorId, &r.amendment->iban})
            PutText(out, *text);
}

// Reads what PutForNote put aside, record after record, a piece of the spool at a time.
class NoteReader {
public:
    explicit NoteReader(Spool& spool) : spool_(spool) {}
    // The next record; false at the end or when the spool cannot be read.
    bool Next(Record& r) {
        std::uint64_t cents = 0, amended = 0;
        for (std::string* text :
             {&r.name, &r.iban, &r.bic, &r.mandateId, &r.mandateDate, &r.endToEndId, &r.purpose})
            if (!Text(*text)) return false;
        if (!Number(cents) || !Number(amended)) return false;
        r.cents = static_cast<std::int64_t>(cents);
        r.amendment.reset();
        if (amended) {
            auto a = std::make_unique<Amendment>();
            if (!Text(a->mandateId) || !Text(a->creditorId) || !Text(a->iban)) return false;
            a->otherBank = amended == 2;
            r.amendment = std::move(a);
        }
        return true;
    }

private:
    static constexpr std::uint64_t kPiece = 1 << 20;
    // Makes n bytes available at pos_.
    bool Have(std::uint64_t n) {
        while (buffer_.size() - pos_ < n) {
            if (read_ >= spool_.Size()) return false;
            buffer_.erase(0, pos_);
            pos_ = 0;
            const std::uint64_t to = std::min(read_ + kPiece, spool_.Size());
            if (!spool_.CopyTo(read_, to, [&](std::string_view piece) {
                    buffer_ += piece;
                    return true;
                }))
                return false;
            read_ = to;
        }
        return true;
    }
    bool Number(std::uint64_t& n) {
        if (!Have(sizeof n)) return false;
        std::memcpy(&n, buffer_.data() + pos_, sizeof n);
        pos_ += sizeof n;
        return true;
    }
    bool Text(std::string& text) {
        std::uint64_t n = 0;
        if (!Number(n) || !Have(n)) return false;
        text.assign(buffer_, pos_, n);
        pos_ += n;
        return true;
    }

    Spool& spool_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::uint64_t read_ = 0;
};

// Hands the rows made so far on once they are a piece; false when the sink refused them.
bool Pass(std::string& rows, const TextSink& to) {
    if (rows.size() < 1 << 16) return true;
    const bool taken = to(rows);
    rows.clear();
    return taken;
}

}  // namespace

bool SpooledFile::Open(const std::string& path) {
    data_.path = path;
    return transactions_.Open(path) && forNote_.Open(path);
}

void SpooledFile::Add(const Record& record) {
    Group& g = data_.groups.back();
    if (g.count == 0) g.bodyBegin = transactions_.Size();
    AppendTransaction(transactions_.Buffer(), data_.format, record);
    g.bodyEnd = transactions_.Size();
    ++g.count;
    g.cents += record.cents;
    PutForNote(forNote_.Buffer(), record);
    amended_ = amended_ || record.amendment;
    transactions_.Spill();
    forNote_.Spill();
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
    const bool debits =
        data_.instrument.value_or(Instrument::DirectDebit) == Instrument::DirectDebit;
    // The rows of the single payments, each group's row before its records', numbered
    // through the file.
    const auto records = [&](const TextSink& to) {
        NoteReader reader(forNote_);
        std::string rows;
        std::size_t group = 0, n = 0;
        Record r;
        for (const Group& g : data_.groups) {
            if (g.count == 0) continue;
            AppendGroupRow(rows, debits, ++group, g);
            for (std::size_t i = 0; i < g.count; ++i) {
                if (!reader.Next(r)) return false;
                AppendRecordRow(rows, debits, ++n, r);
                if (!Pass(rows, to)) return false;
            }
        }
        return to(rows);
    };
    const auto amended = [&](const TextSink& to) {
        NoteReader reader(forNote_);
        std::string rows;
        Record r;
        for (std::size_t i = 0; i < data_.Count(); ++i) {
            if (!reader.Next(r)) return false;
            AppendAmendedRow(rows, r);
            if (!Pass(rows, to)) return false;
        }
        return to(rows);
    };
    return WriteHtmlNote(data_, extras, NoteRows{records, amended, amended_}, sink);
}

}  // namespace paylib
