// kmdta collect: the host's collection step, from the records of a source table into the
// debit list by the expressions of the table's setting.
#include "hostdb/collect/Collect.h"

#include <unistd.h>

#include <iostream>

#include "AddonCommand.h"
#include "commands/Commands.h"
#include "host/AutomationError.h"
#include "hostapp/CollectSetting.h"

namespace kmdta::app {
namespace {

// Long lists of records are cut after this many lines, with a count of the rest.
constexpr size_t kListedLines = 20;

// The first lines of `items`, of `total` in all.
template <typename T, typename F>
void PrintCut(const std::vector<T>& items, std::size_t total, F line) {
    // Prints at most kListedLines lines of `items`. `total` is counted separately from
    // items.size(). Example: total 25 prints up to 20 lines, then "... und 5 weitere".
    for (size_t i = 0; i < items.size() && i < kListedLines; ++i)
        std::cout << "  " << line(items[i]) << "\n";
    if (total > kListedLines) std::cout << "  ... und " << total - kListedLines << " weitere\n";
}

// "4711 (Meier)", or just "4711" when the payer is empty.
std::string Who(const std::string& oid, const std::string& payer) {
    return oid + (payer.empty() ? "" : " (" + payer + ")");
}

// Each section is printed only when its count or list is non-empty. The "next step" hint comes
// last and appears only when something was collected.
void PrintSummary(const std::string& file, const std::string& table, bool transfers,
                  const hostdb::collect::Result& r) {
    const char* word = transfers ? "Überweisungen" : "Lastschriften";
    std::cout << "Aus der Tabelle '" << table
              << "' in die Lastschriftliste übernommen: " << r.collected << " " << word << "\n";
    // The bank-charge part is appended only when charges is non-zero.
    if (r.recollected)
        std::cout << "Davon zurückgegebene Lastschriften erneut übernommen: " << r.recollected
                  << (r.charges
                          ? ", mit " + std::to_string(r.charges) + " Einträgen für die Bankgebühren"
                          : std::string())
                  << "\n";
    if (r.alreadyListed)
        std::cout << "Schon in der Lastschriftliste (nicht noch einmal übernommen): "
                  << r.alreadyListed << "\n";
    if (r.alreadyTransmitted)
        std::cout << "Für dieses Ausführungsdatum schon übertragen (Archiv): "
                  << r.alreadyTransmitted << "\n";
    if (!r.duplicates.empty()) {
        std::cout << "Doppelt, nicht übernommen (dasselbe Mandat, derselbe Termin, derselbe "
                     "Verwendungszweck):\n";
        // The duplicate list covers records already listed and records already transmitted, so its
        // "weitere" count uses the sum of both totals.
        PrintCut(r.duplicates, static_cast<std::size_t>(r.alreadyListed + r.alreadyTransmitted),
                 [](const hostdb::collect::Duplicate& d) {
                     return Who(d.oid, d.payer) + ": schon " +
                            (d.transmitted ? "übertragen" : "in der Lastschriftliste") + " für '" +
                            d.existingPayer + "' über " + d.existingAmount + " EUR";
                 });
    }
    if (!r.moved.empty()) {
        std::cout << "Ausführungsdatum auf den nächsten möglichen Bankarbeitstag verschoben: "
                  << r.movedTotal << "\n";
        PrintCut(r.moved, static_cast<std::size_t>(r.movedTotal),
                 [](const hostdb::collect::Moved& m) {
                     return Who(m.oid, m.payer) + ": " + m.from.Format("dd.MM.yyyy") + " -> " +
                            m.to.Format("dd.MM.yyyy");
                 });
    }
    // Skipped records are all listed, not cut, because each one needs correcting before the next
    // call.
    if (!r.skipped.empty()) {
        std::cout << "Übersprungen: " << r.skipped.size() << "\n";
        for (const auto& s : r.skipped)
            std::cout << "  " << Who(s.oid, s.payer) << ": " << s.reason << "\n";
        std::cout << "Korrigieren Sie diese Datensätze und rufen Sie kmdta collect noch einmal "
                     "auf; schon übernommene werden nicht doppelt übernommen.\n";
    }
    if (r.collected)
        std::cout << "Nächster Schritt: kmdta sepa " << file
                  << (transfers ? " --instrument transfers" : "") << "\n";
}

// Prepare turns the raw options into options_ and returns 2 on a malformed --link or --date.
// ExecuteWithDatabase then checks the table and its expressions, runs hostdb::collect::Collect and
// prints the summary.
class Collect : public DatabaseCommand {
public:
    Collect()
        : DatabaseCommand(
              "collect", "die Datensätze einer Quelltabelle in die Lastschriftliste übernehmen",
              "Die Datensätze einer Quelltabelle nach den Ausdrücken ihrer Tabelleneinstellung in "
              "die Lastschriftliste übernehmen. Ein Datensatz, der für dasselbe Ausführungsdatum "
              "schon übernommen wurde, wird nicht noch einmal übernommen; Datensätze, deren "
              "Ausdrücke fehlschlagen oder deren Mandat (noch) nicht benutzt werden darf, werden "
              "mit ihrem Grund übersprungen. Alle Einträge eines Aufrufs werden gespeichert oder "
              "keiner.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("--table", table_, "die Quelltabelle")->required();
        cli.add_option(
            "--filter", options_.filter,
            "nur Datensätze, für die dieser Ausdruck wahr ist, z. B. 'Mitglieder->Beitrag > 0'");
        cli.add_option("--date", date_,
                       "Ausführungsdatum TT.MM.JJJJ statt des 'Ausführungsdatum' der Einstellung");
        cli.add_flag("--returned", options_.returnedOnly,
                     "nur Datensätze, deren Lastschrift zurückgegeben und noch nicht erneut "
                     "übernommen wurde (kmdta returns)");
        AddInstrumentOption(cli, eZahlInst_);
        cli.add_option("--link", links_,
                       "TABELLE=FELD: die Ausdrücke lesen TABELLE; FELD der Quelltabelle hält die "
                       "Objekt-ID ihres Datensatzes (mehrfach möglich)");
    }

    std::optional<int> Prepare() override {
        // An eZahlInst_ of 1 selects transfers; any other value leaves debits.
        options_.transfers = eZahlInst_ == 1;
        for (const auto& l : links_) {
            const auto eq = l.find('=');
            // The text is split at the first '=' and rejects "Adressen", "=Feld" and "Adressen=".
            // "A=B=C" gives table "A" and field "B=C".
            if (eq == std::string::npos || eq == 0 || eq + 1 == l.size()) {
                Fail("--link erwartet TABELLE=FELD, nicht '" + l + "'");
                return 2;
            }
            options_.links.push_back({l.substr(0, eq), l.substr(eq + 1)});
        }
        if (!date_.empty()) {
            try {
                // A date that does not convert makes ToDate throw AutomationError, which is turned
                // into status 2 with a German message.
                options_.date = host::Variant(date_).ToDate();
            } catch (const host::AutomationError&) {
                Fail("'" + date_ + "' ist kein Datum (TT.MM.JJJJ)");
                return 2;
            }
        }
        // Progress is shown only when stderr is a terminal, so redirected output gets no carriage
        // returns. "\r" rewrites the same line, and at done == total "\033[K" clears it.
        if (isatty(STDERR_FILENO))
            options_.progress = [](long done, long total) {
                std::cerr << "\r" << done << " von " << total << " Datensätzen geprüft"
                          << std::flush;
                if (done == total) std::cerr << "\r\033[K" << std::flush;
            };
        return std::nullopt;
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto& db = app.GetDatabase();
        // A missing table is reported before its setting's expressions are read, with a hint
        // naming the command that lists the tables.
        if (!db.GetTables().Exists(table_))
            return Fail("Die Tabelle '" + table_ +
                        "' gibt es nicht. Die Tabellen zeigt: kmdta db tables " + ShownFile());
        hostdb::collect::Expressions e;
        if (auto problem = hostapp::ReadCollectExpressions(db, table_, e); !problem.empty())
            return Fail(problem);
        // Only the first unlinked table is named. The user adds its --link and calls again, which
        // reports any further one.
        const auto unlinked = hostdb::collect::UnlinkedTables(e, options_);
        if (!unlinked.empty())
            return Fail("Die Ausdrücke lesen die Tabelle '" + unlinked.front() +
                        "'. Geben Sie mit --link " + unlinked.front() +
                        "=FELD an, welches Feld von '" + e.table +
                        "' die Objekt-ID ihres Datensatzes hält.");
        const auto result = hostdb::collect::Collect(db, e, options_);
        PrintSummary(ShownFile(), e.table, options_.transfers, result);
        // This warning comes after the run and leaves the status at 0.
        if (!db.GetTables().Exists("Adressen"))
            std::cout << "Achtung: Die Datenbank hat keine Tabelle 'Adressen'. Der SEPA-Lauf "
                         "liest daraus die Anschrift der Zahler und lehnt ohne sie jeden Eintrag "
                         "ab. Legen Sie sie an, etwa mit kmdta db add-table "
                      << ShownFile()
                      << " Adressen Name:text Strasse:text PLZ:text Ort:text Land:text=DE\n";
        return 0;
    }

    // Whatever ends the run early leaves the debit list as it was.
    int Aborted(const std::string& reason) override {
        return Fail(reason + "\nEs wurde nichts in die Lastschriftliste übernommen.");
    }

    std::string table_, date_;
    std::vector<std::string> links_;
    // 0 until the instrument option sets it; Prepare reads it.
    std::int32_t eZahlInst_ = 0;
    // --filter and --returned write straight into this; Prepare adds transfers, links, date and
    // progress.
    hostdb::collect::Options options_;
};

}  // namespace

std::unique_ptr<Command> CollectCommand() { return std::make_unique<Collect>(); }

}  // namespace kmdta::app
