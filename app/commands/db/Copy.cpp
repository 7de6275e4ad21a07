/*
 * Registers db copy. It is a plain Command rather than a database command, so it opens nothing
 * itself. Execute passes both locations to hostdb::CopyDatabase, which fills a CopyReport, then
 * prints per-table record counts and the totals for properties, named values, company data and
 * journal entries. A failure is routed to Aborted, which adds "Nichts kopiert." to the reason.
 */
#include "hostdb/Copy.h"

#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/PgConnection.h"

namespace kmdta::app::db {
namespace {

// kmdta db copy SOURCE TARGET: the whole database into a new one, e.g. from a file onto the
// office's server and back.
class Copy : public Command {
public:
    Copy()
        : Command("copy", "eine ganze Datenbank in eine neue kopieren (Datei oder Server)",
                  "Eine Datenbank mit allen Tabellen, Feldern, Indizes, Datensätzen (mit ihren "
                  "Objekt-IDs), Eigenschaften, benannten Werten, Firmendaten und dem Journal in "
                  "eine neue Datenbank kopieren. Jede der beiden ist eine Datei oder eine "
                  "Datenbank auf dem Server (postgresql://...). Eine Zieldatei darf nicht "
                  "vorhanden sein; eine Datenbank auf dem Server muss angelegt und leer sein. "
                  "Es wird alles kopiert oder, bei einem Fehler, nichts.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("SOURCE", source_, "die Datenbank, die kopiert wird")->required();
        cli.add_option("TARGET", target_,
                       "die neue Datenbank (eine Datei darf nicht vorhanden sein)")
            ->required();
    }

    int Execute() override {
        hostdb::CopyReport report;
        hostdb::CopyDatabase(source_, target_, report);
        // Both locations are printed through hostdb::RedactedUri, never as the raw argument.
        std::cout << "Datenbank " << hostdb::RedactedUri(source_) << " nach "
                  << hostdb::RedactedUri(target_) << " kopiert.\n";
        std::cout << "Tabelle | Datensätze\n";
        // One line per table in the order of report.tables, in the same "name | count" format as
        // the header above.
        for (const auto& t : report.tables) std::cout << t.name << " | " << t.records << "\n";
        std::cout << "Eigenschaften: " << report.properties << "\n"
                  << "Benannte Werte: " << report.namedValues << "\n"
                  << "Firmendaten: " << report.companyData << "\n"
                  << "Journaleinträge: " << report.journalEntries << "\n";
        return 0;
    }

    // A failed copy leaves no target behind; the message says so.
    int Aborted(const std::string& reason) override {
        // A period is added only when the reason lacks one. For example, "Ziel vorhanden" gives
        // "Ziel vorhanden. Nichts kopiert."
        return Fail(reason + (reason.ends_with('.') ? "" : ".") + " Nichts kopiert.");
    }

    std::string source_, target_;
};

}  // namespace

std::unique_ptr<Command> CopyCommand() { return std::make_unique<Copy>(); }

}  // namespace kmdta::app::db
