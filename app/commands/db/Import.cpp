#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands/db/Csv.h"
#include "commands/db/DbCommands.h"
#include "commands/db/ImportRows.h"

namespace kmdta::app::db {

// kmdta db import DB TABLE FILE.csv: all rows or none; prints the new object ids.
int Import(int argc, char** argv) {
    CLI::App cli(
        "Append the rows of a UTF-8 CSV file (header row of field names; numbers with "
        "a decimal point or comma; dates YYYY-MM-DD or DD.MM.YYYY) to a table and "
        "print their object ids. A bad line stops the import and nothing is stored.",
        "kmdta db import");
    std::string file, table, csvFile;
    cli.add_option("DB", file, "the database file")->required();
    cli.add_option("TABLE", table, "the table")->required();
    cli.add_option("FILE", csvFile, "the CSV file")->required()->check(CLI::ExistingFile);
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;

    std::ifstream in(csvFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CsvRecord> rows;
    try {
        rows = ParseCsv(text.str());
    } catch (const std::exception& e) {
        return Fail("import", csvFile + ": " + e.what());
    }
    return WithDatabase("import", file, [&](host::Application& app) {
        auto& db = app.GetDatabase();
        auto t = db.GetTables().Item(table);
        std::vector<std::string> oids;
        try {
            oids = ImportRows(db, *t, rows, csvFile);
        } catch (const ImportError& e) {
            return Fail("import", e.what());
        }
        for (const auto& oid : oids) std::cout << oid << "\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
