#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands/db/Csv.h"
#include "commands/db/DbCommands.h"
#include "host/AutomationError.h"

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
    if (rows.empty()) return Fail("import", csvFile + ": no header row");

    return WithDatabase("import", file, [&](host::Application& app) {
        auto& db = app.GetDatabase();
        auto t = db.GetTables().Item(table);
        auto& fields = t->GetFields();
        const auto& header = rows.front().fields;
        std::vector<int> positions;
        for (const auto& name : header) {
            if (!fields.Exists(name))
                return Fail("import", csvFile + " line 1: the table " + t->Name() +
                                          " has no field '" + name + "'");
            for (int i = 0; i < fields.Count(); ++i)
                if (&fields.Item(i) == &fields.Item(name)) positions.push_back(i);
        }
        std::vector<std::string> oids;
        db.BeginTransaction();
        for (size_t r = 1; r < rows.size(); ++r) {
            const auto& row = rows[r];
            std::string where = csvFile + " line " + std::to_string(row.line);
            if (row.fields.size() != header.size()) {
                db.RollbackTransaction();
                return Fail("import", where + ": " + std::to_string(row.fields.size()) +
                                          " fields, the header has " +
                                          std::to_string(header.size()));
            }
            try {
                t->SetRecord(t->DefaultRecord());
                for (size_t c = 0; c < header.size(); ++c) {
                    where = csvFile + " line " + std::to_string(row.line) + ", field " + header[c] +
                            " ('" + row.fields[c] + "')";
                    fields.Item(positions[c]).SetValue(row.fields[c]);
                }
                t->Insert();
                oids.push_back(t->Oid());
            } catch (const host::AutomationError& e) {
                db.RollbackTransaction();
                return Fail("import", where + ": " + e.description() + "; nothing imported");
            }
        }
        db.CommitTransaction();
        for (const auto& oid : oids) std::cout << oid << "\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
