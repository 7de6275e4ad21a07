/*
 * Defines the "create" subcommand: Execute makes a new database file with hostdb::CreateDatabase
 * and then prints the next command, the one that fills in the company details. It derives from
 * Command rather than DbCommand, so no database is opened before Execute runs.
 */
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {
namespace {

// kmdta db create DB: a new file, so nothing to open first.
class Create : public Command {
public:
    Create()
        : Command("create", "eine neue Datenbank mit den Tabellen der Lastschriftliste",
                  "Eine Datenbankdatei mit den drei Tabellen der Lastschriftliste und ihren "
                  "Indizes anlegen.") {}

private:
    void AddOptions(CLI::App& cli) override {
        // required(): without DB, parsing fails, so Execute never runs with an empty file_.
        cli.add_option("DB", file_, "die neue Datenbankdatei (darf nicht vorhanden sein)")
            ->required();
    }

    int Execute() override {
        hostdb::CreateDatabase(file_);
        std::cout << "Datenbank " << file_
                  << " angelegt. Nächster Schritt: die Firmenangaben "
                     "mit kmdta db company "
                  << file_
                  << " Name \"...\" (ebenso Kontoinhaber, IBAN, "
                     "SWIFTBIC, GlaeubigerID).\n";
        return 0;
    }

    std::string file_;
};

}  // namespace

std::unique_ptr<Command> CreateCommand() { return std::make_unique<Create>(); }

}  // namespace kmdta::app::db
