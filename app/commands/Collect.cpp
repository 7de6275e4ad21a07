// kmdta collect: the host's collection step, from the records of a source table into the
// debit list by the expressions of the table's setting.
#include "hostdb/collect/Collect.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <map>

#include "CommonOptions.h"
#include "commands/Commands.h"
#include "host/AutomationError.h"
#include "hostapp/CollectSetting.h"
#include "hostdb/HostDb.h"

namespace kmdta::app {
namespace {

void PrintSummary(const std::string& file, const std::string& table, bool transfers,
                  const hostdb::collect::Result& r) {
    const char* word = transfers ? "Überweisungen" : "Lastschriften";
    std::cout << "Aus der Tabelle '" << table
              << "' in die Lastschriftliste übernommen: " << r.collected << " " << word << "\n";
    if (r.alreadyListed)
        std::cout << "Schon in der Lastschriftliste (nicht noch einmal übernommen): "
                  << r.alreadyListed << "\n";
    if (r.alreadyTransmitted)
        std::cout << "Für dieses Ausführungsdatum schon übertragen (Archiv): "
                  << r.alreadyTransmitted << "\n";
    if (!r.skipped.empty()) {
        std::cout << "Übersprungen: " << r.skipped.size() << "\n";
        for (const auto& s : r.skipped)
            std::cout << "  " << s.oid << (s.payer.empty() ? "" : " (" + s.payer + ")") << ": "
                      << s.reason << "\n";
        std::cout << "Korrigieren Sie diese Datensätze und rufen Sie kmdta collect noch einmal "
                     "auf; schon übernommene werden nicht doppelt übernommen.\n";
    }
    if (r.collected)
        std::cout << "Nächster Schritt: kmdta sepa " << file
                  << (transfers ? " --instrument transfers" : "") << "\n";
}

}  // namespace

int Collect(int argc, char** argv) {
    CLI::App cli(
        "Take the records of a source table into the debit list by the expressions of its "
        "table setting. A record already collected for the same execution date is not "
        "collected again; records whose expressions fail or whose mandate may not be used are "
        "skipped with their reason. All entries of one call are stored, or none.",
        "kmdta collect");
    std::string file, table, filter, date;
    std::vector<std::string> links;
    std::int32_t eZahlInst = 0;
    cli.add_option("DB", file, "the host database file")->required()->check(CLI::ExistingFile);
    cli.add_option("--table", table, "the source table")->required();
    cli.add_option("--filter", filter,
                   "only records for which this expression is true, e.g. "
                   "'Mitglieder->Beitrag > 0'");
    cli.add_option("--date", date,
                   "execution date dd.mm.yyyy instead of the setting's 'Ausführungsdatum'");
    AddInstrumentOption(cli, eZahlInst);
    cli.add_option("--link", links,
                   "TABLE=FIELD: the expressions read TABLE; FIELD of the source table holds "
                   "the object id of its record (repeatable)");
    if (auto stop = Parse(cli, argc, argv)) return *stop;

    hostdb::collect::Options options;
    options.filter = filter;
    options.transfers = eZahlInst == 1;
    for (const auto& l : links) {
        const auto eq = l.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == l.size()) {
            std::cerr << "kmdta collect: --link erwartet TABELLE=FELD, nicht '" << l << "'\n";
            return 2;
        }
        options.links.push_back({l.substr(0, eq), l.substr(eq + 1)});
    }
    if (!date.empty()) {
        try {
            options.date = host::Variant(date).ToDate();
        } catch (const host::AutomationError&) {
            std::cerr << "kmdta collect: '" << date << "' ist kein Datum (TT.MM.JJJJ)\n";
            return 2;
        }
    }
    if (isatty(STDERR_FILENO))
        options.progress = [](long done, long total) {
            std::cerr << "\r" << done << " von " << total << " Datensätzen geprüft" << std::flush;
            if (done == total) std::cerr << "\r\033[K" << std::flush;
        };

    try {
        auto app = hostdb::OpenApplication(file);
        auto& db = app->GetDatabase();
        if (!db.GetTables().Exists(table)) {
            std::cerr << "kmdta collect: Die Tabelle '" << table
                      << "' gibt es nicht. Die Tabellen zeigt: kmdta db tables " << file << "\n";
            return 1;
        }
        hostdb::collect::Expressions e;
        if (auto problem = hostapp::ReadCollectExpressions(db, table, e); !problem.empty()) {
            std::cerr << "kmdta collect: " << problem << "\n";
            return 1;
        }
        const auto unlinked = hostdb::collect::UnlinkedTables(e, options);
        if (!unlinked.empty()) {
            std::cerr << "kmdta collect: Die Ausdrücke lesen die Tabelle '" << unlinked.front()
                      << "'. Geben Sie mit --link " << unlinked.front()
                      << "=FELD an, welches Feld von '" << e.table
                      << "' die Objekt-ID ihres Datensatzes hält.\n";
            return 1;
        }
        const auto result = hostdb::collect::Collect(db, e, options);
        PrintSummary(file, e.table, options.transfers, result);
        if (!db.GetTables().Exists("Adressen"))
            std::cout << "Achtung: Die Datenbank hat keine Tabelle 'Adressen'. Der SEPA-Lauf "
                         "liest daraus die Anschrift der Zahler und lehnt ohne sie jeden Eintrag "
                         "ab. Legen Sie sie an, etwa mit kmdta db add-table "
                      << file
                      << " Adressen Name:text Strasse:text PLZ:text Ort:text Land:text=DE\n";
        return 0;
    } catch (const host::AutomationError& e) {
        std::cerr << "kmdta collect: " << e.description()
                  << "\nEs wurde nichts in die Lastschriftliste übernommen.\n";
    } catch (const std::exception& e) {
        std::cerr << "kmdta collect: " << e.what()
                  << "\nEs wurde nichts in die Lastschriftliste übernommen.\n";
    }
    return 1;
}

}  // namespace kmdta::app
