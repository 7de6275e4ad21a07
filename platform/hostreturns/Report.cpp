/*
 * Renders the result of a returns run as one self-contained HTML page and saves it under a
 * timestamped name beside the database. ReportHtml first writes a table of the files read. It then
 * splits the lines into matched and open ones and renders each group through LineTable. Text from
 * files and records passes through E before it enters the markup. WriteReport picks a free file
 * name and hands the page to paylib's atomic write.
 */
#include "hostreturns/Report.h"

#include <filesystem>
#include <sstream>

#include "host/AutomationError.h"
#include "paylib/AtomicFile.h"
#include "paylib/Charset.h"

namespace hostreturns {
namespace {

// Inline styles keep the page readable without other files; the print rules keep a table row from
// splitting across pages.
constexpr const char* kStyle =
    "body{font-family:sans-serif;font-size:10pt;margin:2em}"
    "h1{font-size:14pt}h2{font-size:12pt;margin-top:1.5em}"
    "table{border-collapse:collapse;margin-top:.5em}"
    "th,td{border:1px solid #888;padding:2px 6px;text-align:left;vertical-align:top}"
    "td.betrag,th.betrag{text-align:right;white-space:nowrap}"
    "td.fehler{color:#a00}"
    "@media print{body{margin:0}tr{page-break-inside:avoid}}";

struct OutcomeWord {
    Outcome outcome;
    const char* text;
};
constexpr OutcomeWord kOutcomes[] = {
    {Outcome::Recorded, "erfasst"},
    {Outcome::AlreadyRecorded, "schon erfasst (nichts geändert)"},
    {Outcome::Unmatched, "keiner Lastschrift zugeordnet"},
    {Outcome::Ambiguous, "nicht eindeutig zuzuordnen"},
};

std::string E(std::string_view text) { return paylib::Escaped(text); }

std::string Money(host::Currency c) { return host::FormatCurrency(c); }

// A missing date is shown as an en dash.
std::string Day(const std::optional<host::Date>& d) {
    return d ? d->Format("dd.MM.yyyy") : "\u2013";
}

// Each text is escaped separately before the texts are joined with line breaks.
std::string Lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : "<br>") + E(t);
    return out;
}

void LineTable(std::ostringstream& h, const std::vector<const Line*>& lines, bool matched) {
    h << "<table>\n<tr><th>Datei</th><th>Buchung</th><th>Zahler</th><th>Mandat</th>"
         "<th>Fällig</th><th class=\"betrag\">Betrag</th><th class=\"betrag\">Gebühren</th>"
         "<th>Grund</th><th>"
      << (matched ? "Ergebnis und Aktionen" : "Warum") << "</th></tr>\n";
    for (const Line* l : lines) {
        // Matched lines show the payer and due date of the matched debit; open lines only have
        // what the bank's file gave, and that date may be missing.
        const std::string payer = matched ? l->payer : l->line.debtor;
        // Only the file name is shown here; the full path appears in the files table.
        h << "<tr><td>" << E(std::filesystem::path(l->file).filename().string()) << "</td><td>"
          << l->line.entry << "</td><td>" << E(payer) << "</td><td>" << E(l->line.mandateId)
          << "</td><td>" << (matched ? l->due.Format("dd.MM.yyyy") : Day(l->line.dueDate))
          << "</td><td class=\"betrag\">" << Money(l->line.amount) << "</td><td class=\"betrag\">"
          << Money(l->line.charges) << "</td><td>" << E(l->reason.code) << " " << E(l->reason.text)
          << "</td><td>";
        h << E(OutcomeText(l->outcome));
        if (!l->actions.empty()) h << "<br>" << Lines(l->actions);
        if (!l->warnings.empty()) h << "<br>" << Lines(l->warnings);
        h << "</td></tr>\n";
    }
    h << "</table>\n";
}

}  // namespace

const char* OutcomeText(Outcome outcome) {
    for (const auto& o : kOutcomes)
        if (o.outcome == outcome) return o.text;
    // An outcome missing from kOutcomes gives an empty text.
    return "";
}

std::string ReportHtml(const Result& result) {
    std::ostringstream h;
    const std::string title = "Rücklastschriften vom " + host::Date::Now().Format("dd.MM.yyyy");
    h << "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << E(title) << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<h1>" << E(title)
      << "</h1>\n";

    h << "<h2>Gelesene Dateien</h2>\n<table>\n<tr><th>Datei</th><th>Format</th>"
         "<th class=\"betrag\">Buchungen</th><th>Ergebnis</th></tr>\n";
    // A file with an error shows it in the error style in place of "gelesen".
    for (const auto& f : result.files)
        h << "<tr><td>" << E(f.path) << "</td><td>" << E(f.kind.empty() ? "\u2013" : f.kind)
          << "</td><td class=\"betrag\">" << f.entries << "</td>"
          << (f.error.empty() ? "<td>gelesen" : "<td class=\"fehler\">" + E(f.error))
          << "</td></tr>\n";
    h << "</table>\n";

    std::vector<const Line*> matched, open;
    // Recorded and already recorded lines count as matched and every other outcome as open; each
    // group keeps the order of result.lines.
    for (const auto& l : result.lines)
        (l.outcome == Outcome::Recorded || l.outcome == Outcome::AlreadyRecorded ? matched : open)
            .push_back(&l);
    h << "<h2>Zugeordnete Rückgaben</h2>\n";
    if (matched.empty())
        h << "<p>Keine.</p>\n";
    else
        LineTable(h, matched, true);
    h << "<h2>Offene Posten: nicht zugeordnete Rückgaben</h2>\n";
    if (open.empty())
        h << "<p>Keine.</p>\n";
    else
        LineTable(h, open, false);
    h << "</body>\n</html>\n";
    return h.str();
}

std::string WriteReport(const Result& result, const std::string& databaseFile) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::absolute(databaseFile).parent_path() / "AddOns" / "KMDTA" / "Ruecklastschriften";
    std::error_code ec;
    // A failure to create the folder is not raised here; only a failed write below is reported.
    fs::create_directories(folder, ec);
    // The stamp has one-second resolution, so reports written in the same second get the suffixes
    // _2, _3 and so on.
    const std::string stamp = host::Date::Now().Format("yyyy-MM-dd_hh-mm-ss");
    fs::path path = folder / ("Ruecklastschriften_" + stamp + ".html");
    for (int n = 2; fs::exists(path); ++n)
        path = folder / ("Ruecklastschriften_" + stamp + "_" + std::to_string(n) + ".html");
    // When the atomic write reports failure, the error names the full path it tried.
    if (!paylib::WriteFileAtomically(path.string(), ReportHtml(result)))
        throw host::AutomationError(
            host::err::FileNotFound, "returns",
            "Der Bericht '" + path.string() + "' konnte nicht geschrieben werden.");
    return path.string();
}

}  // namespace hostreturns
