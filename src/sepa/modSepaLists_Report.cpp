// What a run tells about the entries it did not send as they were: the refused ones (payer,
// amount, reason) and those whose due date it moved (payer, amount, from, to), in the summary
// and in the note of the file they belong to.
#include <cmath>
#include <cstdio>

#include "sepa/SepaRun.h"
#include "sepa/modDTA30.h"

namespace kmdta::modSepaLists {

namespace {

// How many entries of each list the summary names; the notes name all of them.
constexpr std::size_t kSummaryListLimit = 50;

// "1234.56" with `cDecimal` as the decimal sign.
std::string CentsText(std::int64_t lCents, char cDecimal) {
    const std::int64_t lAbs = lCents < 0 ? -lCents : lCents;
    char sFraction[4];
    std::snprintf(sFraction, sizeof sFraction, "%02d", static_cast<int>(lAbs % 100));
    return (lCents < 0 ? "-" : "") + std::to_string(lAbs / 100) + cDecimal + sFraction;
}

std::string AmountForNote(const auto& r) {
    return r.lCents ? CentsText(*r.lCents, '.') : r.sBetrag;
}

std::string AmountForSummary(const auto& r) {
    return r.lCents ? CentsText(*r.lCents, ',') + " EUR" : r.sBetrag;
}

// A value of the note's tab-separated rows: tabs and line breaks become blanks.
std::string NoteField(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

void SetNoteRow(const char* sProperty, const std::vector<std::string>& fields) {
    std::string sValue;
    for (const auto& f : fields) {
        if (!sValue.empty()) sValue += '\t';
        sValue += NoteField(f);
    }
    // An older library does not know the property; the note then lacks the row.
    modDTA30::sevSEPA_SetProperty(sProperty, sValue);
}

template <typename Row, typename Line>
std::string SummaryList(const std::string& sTitle, const std::vector<Row>& rows, Line line) {
    if (rows.empty()) return {};
    std::string s = std::string(kCrLf) + kCrLf + sTitle + " (" + std::to_string(rows.size()) + "):";
    for (std::size_t i = 0; i < rows.size() && i < kSummaryListLimit; ++i)
        s += kCrLf + std::string("   ") + line(rows[i]);
    if (rows.size() > kSummaryListLimit)
        s += kCrLf + std::string("   … und ") + std::to_string(rows.size() - kSummaryListLimit) +
             " weitere";
    return s;
}

}  // namespace

SepaRun::ReportRow SepaRun::RowFor(const std::string& sZahler, const host::Variant& vBetrag) const {
    ReportRow row;
    row.sZahler = sZahler;
    row.lFile = mlFileOrdinal;
    try {
        row.lCents = std::llround(static_cast<double>(vBetrag.ToCurrency().scaled) / 100.0);
    } catch (...) {
        row.sBetrag = vBetrag.IsNull() ? std::string() : vBetrag.ToText();
    }
    return row;
}

void SepaRun::ResetRunReport() {
    marRunRefused.clear();
    marRunMoved.clear();
    mbEarlyRowsNoted = false;
    mlFileOrdinal = 0;
}

void SepaRun::ReportRefused(const std::string& sZahler, const host::Variant& vBetrag,
                            const std::string& sReason) {
    ReportRow row = RowFor(sZahler, vBetrag);
    row.sReason = sReason;
    marRunRefused.push_back(std::move(row));
}

void SepaRun::ReportMoved(const std::string& sZahler, const host::Variant& vBetrag,
                          host::Date dtFrom, host::Date dtTo) {
    ReportRow row = RowFor(sZahler, vBetrag);
    row.dtFrom = dtFrom;
    row.dtTo = dtTo;
    marRunMoved.push_back(std::move(row));
}

void SepaRun::ForgetOpenFileMoves() {
    std::erase_if(marRunMoved, [this](const ReportRow& r) { return r.lFile == mlFileOrdinal; });
}

void SepaRun::PassNoteRows() {
    try {
        for (const auto& r : marRunRefused) {
            const bool bEarly = r.lFile == 0 && !mbEarlyRowsNoted;
            if (r.lFile != mlFileOrdinal && !bEarly) continue;
            SetNoteRow("NoteRefused", {r.sZahler, AmountForNote(r), r.sReason});
        }
        for (const auto& r : marRunMoved) {
            if (r.lFile != mlFileOrdinal) continue;
            SetNoteRow("NoteMoved", {r.sZahler, AmountForNote(r), r.dtFrom.Format("dd.MM.yyyy"),
                                     r.dtTo.Format("dd.MM.yyyy")});
        }
        mbEarlyRowsNoted = true;
    } catch (...) {
        // The file itself is complete; a note without these rows is no reason to lose it.
        Log("PassNoteRows: sevSEPA_SetProperty fehlgeschlagen");
    }
}

std::string SepaRun::ReportLists() const {
    const std::string sWord = InstrumentWord(meZahlInst);
    return SummaryList("Abgelehnte " + sWord + " (bleiben in der Liste)", marRunRefused,
                       [](const ReportRow& r) {
                           return r.sZahler + ", " + AmountForSummary(r) + ": " + r.sReason;
                       }) +
           SummaryList("Fälligkeitstag verschoben", marRunMoved, [](const ReportRow& r) {
               return r.sZahler + ", " + AmountForSummary(r) + ": vom " +
                      r.dtFrom.Format("dd.MM.yyyy") + " auf den " + r.dtTo.Format("dd.MM.yyyy");
           });
}

}  // namespace kmdta::modSepaLists
