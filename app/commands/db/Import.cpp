#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "commands/db/Csv.h"
#include "commands/db/DbCommands.h"
#include "commands/db/ImportRows.h"
#include "commands/db/TextEncoding.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {

// kmdta db import DB TABLE FILE: all rows or none; prints the new object ids.
int Import(int argc, char** argv) {
    CLI::App cli(
        "Append the rows of a CSV file, as spreadsheet programs and banking software write "
        "it, to a table and print their object ids. Fields are separated by ';' or ',' "
        "(detected), the text is UTF-8 or Windows-1252 (detected); amounts may carry a "
        "decimal comma and thousands points (60,00; 1.234,56), dates are dd.mm.yyyy or "
        "yyyy-mm-dd. The header row names the fields (letter case ignored) or is mapped with "
        "--map. Every refused row is reported with its line; then nothing is stored.",
        "kmdta db import");
    std::string file, table, csvFile, encodingName = "auto", separatorName = "auto", map;
    cli.add_option("DB", file, "the database file")->required();
    cli.add_option("TABLE", table, "the table")->required();
    cli.add_option("FILE", csvFile, "the CSV file")->required()->check(CLI::ExistingFile);
    cli.add_option("--encoding", encodingName, "auto (default), utf-8 or windows-1252")
        ->check(CLI::IsMember({"auto", "utf-8", "windows-1252"}));
    cli.add_option("--separator", separatorName, "auto (default), ';' or ','")
        ->check(CLI::IsMember({"auto", ";", ","}));
    cli.add_option("--map", map,
                   "\"Spalte=FELD,...\": the field of a column whose header is not a field "
                   "name; \"Spalte=\" leaves a column out");
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;

    std::map<std::string, std::string> columnMap;
    if (std::string error; !ParseColumnMap(map, columnMap, error)) {
        std::cerr << "kmdta db import: " << error << "\n";
        return 2;
    }
    std::ifstream in(csvFile, std::ios::binary);
    std::stringstream raw;
    raw << in.rdbuf();
    const Encoding encoding = encodingName == "utf-8"          ? Encoding::Utf8
                              : encodingName == "windows-1252" ? Encoding::Windows1252
                                                               : Encoding::Auto;
    const std::string text = DecodeText(raw.str(), encoding);
    const char separator = separatorName == "auto" ? DetectSeparator(text) : separatorName[0];
    std::vector<CsvRecord> rows;
    try {
        rows = ParseCsv(text, separator);
    } catch (const std::exception& e) {
        return Fail("import", csvFile + ", " + e.what() + "; nichts importiert");
    }
    if (rows.empty()) return Fail("import", csvFile + ": die Datei hat keine Kopfzeile");

    return WithDatabase("import", file, [&](host::Application& app) {
        auto& db = app.GetDatabase();
        if (!db.GetTables().Exists(table))
            return Fail("import", "Die Tabelle '" + table + "' gibt es nicht (kmdta db tables " +
                                      file + " zeigt die Tabellen).");
        auto t = db.GetTables().Item(table);
        ImportResult result;
        try {
            result = ImportRows(app, *t, rows, columnMap);
        } catch (const ImportError& e) {
            return Fail("import", csvFile + " " + e.what());
        }
        if (!result.refused.empty()) {
            for (const auto& line : result.refused)
                std::cerr << "kmdta db import: " << csvFile << ", " << line << "\n";
            return Fail("import", std::to_string(result.refused.size()) +
                                      " Zeile(n) abgelehnt; nichts importiert. Korrigieren "
                                      "Sie die Zeilen und importieren Sie die Datei noch "
                                      "einmal.");
        }
        const auto& oids = result.oids;
        for (const auto& oid : oids) std::cout << oid << "\n";
        std::cerr << oids.size() << " Datensätze in die Tabelle " << t->Name() << " importiert.\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
