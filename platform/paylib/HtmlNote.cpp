/*
 * Builds the printable HTML note for an exchange file. It holds a header table about the first
 * group with records, a summary per group with totals, and the single payments and amended
 * mandates that NoteRows callbacks supply. The refused and moved entries the caller set on
 * NoteExtras follow. Every piece is appended through Html to a ChunkedOut buffer, which is handed
 * to the sink once it passes a chunk. The row functions are exported so that rows can be built per
 * record, stored and replayed through NoteRows. Data always goes through Html::Text and so is
 * escaped; only constant markup is appended raw.
 */
#include "paylib/HtmlNote.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "paylib/Charset.h"
#include "paylib/Checks.h"
#include "paylib/PainWriter.h"

namespace paylib {
namespace {

struct SequenceText {
    const char* code;
    const char* text;
};
constexpr SequenceText kSequences[] = {
    {"FRST", "Erstlastschrift (FRST)"},
    {"RCUR", "Folgelastschrift (RCUR)"},
    {"OOFF", "Einmallastschrift (OOFF)"},
    {"FNAL", "Letzte Lastschrift (FNAL)"},
};

// Empty or unknown codes show an en dash, the same sign OrDash uses for empty values.
std::string_view SequenceShown(std::string_view code) {
    for (const auto& s : kSequences)
        if (code == s.code) return s.text;
    return "\u2013";
}

struct InstrumentText {
    const char* code;
    const char* text;
};
constexpr InstrumentText kInstruments[] = {
    {"CORE", "SEPA-Basislastschrift (CORE)"},
    {"B2B", "SEPA-Firmenlastschrift (B2B)"},
};

std::string_view LocalInstrumentShown(std::string_view code) {
    for (const auto& i : kInstruments)
        if (code == i.code) return i.text;
    return "\u2013";
}

// What changed of a mandate, as the note says it.
std::string AmendmentShown(const Amendment& a) {
    std::string out;
    // Changes are joined with "; " and each names its original value: a changed IBAN and mandate
    // id read "Mandatsreferenz bisher X; IBAN bisher Y". A move to another bank has no value and
    // shows only its label.
    const auto add = [&](std::string_view what, std::string_view before) {
        if (!out.empty()) out += "; ";
        out += what;
        if (!before.empty()) out += std::string(" bisher ") + std::string(before);
    };
    if (!a.mandateId.empty()) add("Mandatsreferenz", a.mandateId);
    if (!a.creditorId.empty()) add("Gl\u00e4ubiger-ID", a.creditorId);
    if (!a.iban.empty()) add("IBAN", a.iban);
    if (a.otherBank) add("Bankwechsel (SMNDA)", "");
    return out;
}

std::string_view OrDash(std::string_view text) { return text.empty() ? "\u2013" : text; }

std::string_view BaseName(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Case-insensitive over single bytes; the four-iterator std::equal also demands equal length, so
// "notefilename" matches but "NoteFile" does not.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The first n - 1 fields of a tab-separated value, and the rest as the last.
std::vector<std::string> Fields(std::string_view value, std::size_t n) {
    std::vector<std::string> fields;
    // Splits at most n - 1 times, and resize pads missing fields with empty strings. With n 3,
    // "A\t12.34" gives "A", "12.34" and "", while "a\tb\tc\td" gives "a", "b" and "c\td".
    while (fields.size() + 1 < n) {
        const auto tab = value.find('\t');
        if (tab == std::string_view::npos) break;
        fields.emplace_back(value.substr(0, tab));
        value.remove_prefix(tab + 1);
    }
    fields.emplace_back(value);
    fields.resize(n);
    return fields;
}

// An amount given as "12.34" shown as "12,34"; any other text as it is.
std::string AmountShown(std::string_view amount) {
    // "1234.5" gives "1.234,50"; "abc" or "0" are no amount and stay as given, to be escaped later
    // by Cell.
    const auto cents = AmountInCents(amount);
    return cents ? CentsAsGerman(*cents) : std::string(amount);
}

// Appends to a text that is handed on in pieces (the note) or put aside whole (its rows).
class Html {
public:
    // Keeps a reference to out, which must outlive it. Without chunks Spill does nothing, so rows
    // built for storage grow as one string.
    explicit Html(std::string& out, ChunkedOut* chunks = nullptr) : chunks_(chunks), out_(out) {}
    // Appends unescaped, so it is used only for markup and constant labels.
    Html& operator<<(std::string_view raw) {
        out_ += raw;
        return *this;
    }
    // Text from data, always escaped.
    Html& Text(std::string_view text) {
        AppendEscaped(out_, text);
        return *this;
    }
    // The label is written raw and an empty value shows as an en dash.
    void Row(std::string_view label, std::string_view value) {
        *this << "<tr><th>" << label << "</th><td>";
        Text(OrDash(value));
        *this << "</td></tr>\n";
    }
    void Cell(std::string_view text, bool amount = false) {
        *this << (amount ? "<td class=\"betrag\">" : "<td>");
        Text(text);
        *this << "</td>";
    }
    void Spill() {
        if (chunks_) chunks_->Spill();
    }

private:
    ChunkedOut* chunks_;
    std::string& out_;
};

// Class names used below: kopf for the header table, betrag for right-aligned amounts, gruppe and
// summe for group and total rows, and unterschrift for the signature lines.
constexpr const char* kStyle =
    "body{font-family:sans-serif;font-size:10pt;margin:2em}"
    "h1{font-size:14pt}h2{font-size:12pt;margin-top:1.5em}"
    "table{border-collapse:collapse;margin-top:.5em}"
    "th,td{border:1px solid #888;padding:2px 6px;text-align:left;vertical-align:top}"
    "table.kopf th{background:#eee;width:12em}"
    "td.betrag,th.betrag{text-align:right;white-space:nowrap}"
    "tr.summe td{font-weight:bold}tr.gruppe td{background:#f4f4f4;font-weight:bold}"
    ".unterschrift{margin-top:4em;display:flex;gap:4em}"
    ".unterschrift div{border-top:1px solid #000;width:18em;padding-top:2px}"
    "@media print{body{margin:0}tr{page-break-inside:avoid}}";

}  // namespace

bool NoteExtras::Set(std::string_view name, std::string_view value) {
    if (SameName(name, "NoteFileName")) {
        // Only the last path component is kept, whether it follows "/" or "\".
        fileName = BaseName(value);
    } else if (SameName(name, "NoteRefused")) {
        // Each call adds one entry, so repeated properties build the lists in order.
        auto f = Fields(value, 3);
        refused.push_back({std::move(f[0]), std::move(f[1]), std::move(f[2])});
    } else if (SameName(name, "NoteMoved")) {
        auto f = Fields(value, 4);
        moved.push_back({std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3])});
    } else {
        return false;
    }
    return true;
}

void AppendGroupRow(std::string& out, bool debits, std::size_t number, const Group& g) {
    Html h(out);
    // Spans every column of the single-payments table: nine for debits, with mandate and mandate
    // date, and seven for transfers.
    h << "<tr class=\"gruppe\"><td colspan=\"" << (debits ? "9" : "7") << "\">";
    // The shown date is followed by the sequence and instrument texts only when the group has
    // those codes, and the whole line is escaped together.
    h.Text(std::to_string(number) + ". " + g.executionDateShown +
           (g.sequenceType.empty() ? "" : " " + std::string(SequenceShown(g.sequenceType))) +
           (g.localInstrument.empty()
                ? ""
                : ", " + std::string(LocalInstrumentShown(g.localInstrument))));
    h << "</td></tr>\n";
}

void AppendRecordRow(std::string& out, bool debits, std::size_t number, const Record& r) {
    Html h(out);
    h << "<tr>";
    h.Cell(std::to_string(number));
    h.Cell(r.name);
    h.Cell(r.iban);
    h.Cell(OrDash(r.bic));
    if (debits) {
        h.Cell(r.mandateId);
        const std::string& d = r.mandateDate;  // yyyy-MM-dd
        // A 10-character yyyy-MM-dd is reordered to dd.MM.yyyy by substrings; any other length is
        // shown unchanged.
        h.Cell(d.size() == 10 ? d.substr(8, 2) + "." + d.substr(5, 2) + "." + d.substr(0, 4) : d);
    }
    h.Cell(r.endToEndId);
    h.Cell(r.purpose);
    h.Cell(CentsAsGerman(r.cents), true);
    h << "</tr>\n";
}

void AppendAmendedRow(std::string& out, const Record& r) {
    if (!r.amendment) return;
    Html h(out);
    h << "<tr>";
    h.Cell(r.name);
    h.Cell(r.mandateId);
    h.Cell(AmendmentShown(*r.amendment));
    h << "</tr>\n";
}

bool WriteHtmlNote(const SepaFile& file, const NoteExtras& extras, const NoteRows& rows,
                   const TextSink& sink) {
    // A file that has no instrument yet counts as debits.
    const bool debits =
        file.instrument.value_or(Instrument::DirectDebit) == Instrument::DirectDebit;
    const std::string_view title =
        debits ? "Begleitzettel SEPA-Lastschriften" : "Begleitzettel SEPA-\u00dcberweisungen";
    // Only groups with transactions are in the file, and so in the note.
    std::vector<const Group*> groups;
    for (const Group& g : file.groups)
        if (g.count > 0) groups.push_back(&g);
    // An empty static group stands in when no group has records, so the header rows show en dashes
    // instead of reading an empty vector.
    static const Group kNoGroup{};
    const Group& first = groups.empty() ? kNoGroup : *groups.front();

    ChunkedOut chunks(sink);
    Html h(chunks.Buffer(), &chunks);
    // The rows put aside join the note's text, which is handed on in pieces as before.
    const TextSink append = [&](std::string_view piece) {
        h << piece;
        h.Spill();
        return true;
    };
    h << "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\" />\n<title>" << title
      << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<h1>" << title << "</h1>\n";

    h << "<table class=\"kopf\">\n";
    h.Row(debits ? "Zahlungsempf\u00e4nger" : "Auftraggeber", first.holder);
    // The submitter row appears only when it differs from the account holder.
    if (first.initiatorName != first.holder) h.Row("Einreicher", first.initiatorName);
    h.Row("IBAN", first.iban);
    h.Row("BIC", first.bic);
    h.Row("Kreditinstitut", first.bankName);
    if (debits) h.Row("Gl\u00e4ubiger-ID", first.creditorId);
    // A name set through NoteFileName wins over the base name of the path written to.
    h.Row("Datei", extras.fileName.empty() ? BaseName(file.path) : extras.fileName);
    h.Row("Format", FormatName(file.format));
    h.Row("Message-ID", file.msgId);
    h.Row("Erstellt am", file.creationTimeShown);
    h << "</table>\n";

    h << "<h2>Sammelauftr\u00e4ge</h2>\n<table>\n<tr><th>Nr.</th><th>Referenz</th>"
      << "<th>Ausf\u00fchrungsdatum</th><th>Sequenz</th>" << (debits ? "<th>Verfahren</th>" : "")
      << "<th class=\"betrag\">Anzahl</th>"
      << "<th class=\"betrag\">Summe EUR</th></tr>\n";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = *groups[i];
        h << "<tr>";
        h.Cell(std::to_string(i + 1));
        h.Cell(g.pmtInfId);
        h.Cell(g.executionDateShown);
        h.Cell(SequenceShown(g.sequenceType));
        if (debits) h.Cell(LocalInstrumentShown(g.localInstrument));
        h.Cell(std::to_string(g.count), true);
        h.Cell(CentsAsGerman(g.cents), true);
        h << "</tr>\n";
    }
    // The label spans number, reference, date, sequence and, for debits, instrument, so that count
    // and sum stand under their headers.
    h << "<tr class=\"summe\"><td colspan=\"" << (debits ? "5" : "4") << "\">Gesamt</td>";
    h.Cell(std::to_string(file.Count()), true);
    h.Cell(CentsAsGerman(file.Cents()), true);
    h << "</tr>\n</table>\n";

    const std::string_view party = debits ? "Zahlungspflichtiger" : "Empf\u00e4nger";
    h << "<h2>Einzelauftr\u00e4ge</h2>\n<table>\n<tr><th>Nr.</th><th>" << party
      << "</th><th>IBAN</th><th>BIC</th>";
    if (debits) h << "<th>Mandat</th><th>Mandatsdatum</th>";
    h << "<th>End-to-End-ID</th><th>Verwendungszweck</th><th class=\"betrag\">Betrag EUR</th>"
      << "</tr>\n";
    // The result is kept rather than returned at once, so the note is still finished when the rows
    // are incomplete.
    const bool complete = rows.records(append);
    h << "</table>\n";

    // The mandates whose debits carry an amendment: the bank checks them more closely.
    bool amendedComplete = true;
    if (rows.anyAmended) {
        h << "<h2>Ge\u00e4nderte Mandate</h2>\n<table>\n<tr><th>" << party
          << "</th><th>Mandat</th><th>\u00c4nderung</th></tr>\n";
        amendedComplete = rows.amended(append);
        h << "</table>\n";
    }

    if (!extras.refused.empty()) {
        h << "<h2>Nicht \u00fcbernommene Eintr\u00e4ge</h2>\n<table>\n<tr><th>" << party
          << "</th><th class=\"betrag\">Betrag EUR</th><th>Grund</th></tr>\n";
        for (const auto& r : extras.refused) {
            h << "<tr>";
            h.Cell(r.payer);
            h.Cell(AmountShown(r.amount), true);
            h.Cell(r.reason);
            h << "</tr>\n";
            // Long lists are spilled row by row, like the records.
            h.Spill();
        }
        h << "</table>\n";
    }

    if (!extras.moved.empty()) {
        h << "<h2>Verschobene F\u00e4lligkeiten</h2>\n<table>\n<tr><th>" << party
          << "</th><th class=\"betrag\">Betrag EUR</th><th>von</th><th>auf</th></tr>\n";
        for (const auto& m : extras.moved) {
            h << "<tr>";
            h.Cell(m.payer);
            h.Cell(AmountShown(m.amount), true);
            h.Cell(m.from);
            h.Cell(m.to);
            h << "</tr>\n";
            h.Spill();
        }
        h << "</table>\n";
    }
    h << "<div class=\"unterschrift\"><div>Ort, Datum</div><div>Unterschrift</div></div>\n"
      << "</body>\n</html>\n";
    // Finish is evaluated first, so the buffered rest reaches the sink even when the rows failed;
    // any of the three failing gives false.
    return chunks.Finish() && complete && amendedComplete;
}

}  // namespace paylib
