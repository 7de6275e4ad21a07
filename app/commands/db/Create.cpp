#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {

// kmdta db create DB
int Create(int argc, char** argv) {
    CLI::App cli(
        "Create a host database file with the three debit list tables and their "
        "indexes.",
        "kmdta db create");
    std::string file;
    cli.add_option("DB", file, "the new database file (must not exist)")->required();
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;
    try {
        hostdb::CreateDatabase(file);
    } catch (const host::AutomationError& e) {
        return Fail("create", e.description());
    }
    std::cout << "Datenbank " << file
              << " angelegt. Nächster Schritt: die Firmenangaben "
                 "mit kmdta db company "
              << file
              << " Name \"...\" (ebenso Kontoinhaber, IBAN, "
                 "SWIFTBIC, GlaeubigerID).\n";
    return 0;
}

}  // namespace kmdta::app::db
