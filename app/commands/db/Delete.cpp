#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "host/AutomationError.h"

namespace kmdta::app::db {

// kmdta db delete DB TABLE (--filter EXPRESSION | --all)
int Delete(int argc, char** argv) {
    CLI::App cli(
        "Delete the records of a table for which an expression is true (--filter), or all "
        "of them (--all).",
        "kmdta db delete");
    std::string file, table, filter;
    bool all = false;
    cli.add_option("DB", file, "the database file")->required();
    cli.add_option("TABLE", table, "the table")->required();
    auto* filterOpt = cli.add_option(
        "--filter", filter, "host expression, e.g. 'KMDTA_Lastschriften->ZAHLER = \"Meier\"'");
    auto* allOpt = cli.add_flag("--all", all, "delete every record of the table");
    filterOpt->excludes(allOpt);
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;
    if (!all && filterOpt->count() == 0) {
        std::cerr << "kmdta db delete: Geben Sie --filter AUSDRUCK oder --all an.\n";
        return 2;
    }

    return WithDatabase("delete", file, [&](host::Application& app) {
        auto& db = app.GetDatabase();
        if (!db.GetTables().Exists(table))
            return Fail("delete", "Die Tabelle '" + table + "' gibt es nicht (kmdta db tables " +
                                      file + " zeigt die Tabellen).");
        auto t = db.GetTables().Item(table);
        host::RequestPtr request;
        try {
            request = db.GetParser().CreateRequest(all ? std::string("True") : filter);
        } catch (const host::AutomationError& e) {
            return Fail("delete",
                        "Der Filter ist fehlerhaft: " + e.description() + "; nichts gelöscht.");
        }
        const long before = t->RecordCount();
        db.BeginTransaction();
        try {
            t->DeleteRecords(*request);
        } catch (...) {
            db.RollbackTransaction();
            throw;
        }
        db.CommitTransaction();
        std::cout << (before - t->RecordCount()) << " Datensätze aus " << t->Name()
                  << " gelöscht.\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
