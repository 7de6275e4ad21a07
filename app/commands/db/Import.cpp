#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "commands/db/Csv.h"
#include "commands/db/DbCommands.h"
#include "commands/db/TextEncoding.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {
namespace {

// What a value of a field type must look like, for the reason of a refused row.
struct TypeHint {
    const char* type;
    const char* hint;
};
constexpr TypeHint kTypeHints[] = {
    {"number", "eine Zahl wie 12,5"},
    {"currency", "ein Betrag wie 60,00"},
    {"date", "ein Datum wie 10.01.2023"},
    {"boolean", "Ja/Nein (wahr, falsch, 1, 0)"},
};

std::string HintFor(const std::string& type) {
    for (const auto& h : kTypeHints)
        if (type == h.type) return h.hint;
    return "ein Text";
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// --map "Spalte=FELD,Spalte2=FELD2": column names (letter case ignored) to field names; an
// empty field name leaves the column out.
bool ParseMap(const std::string& text, std::map<std::string, std::string>& out,
              std::string& error) {
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        if (Trim(item).empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string::npos) {
            error = "--map erwartet Spalte=FELD, nicht '" + item + "'";
            return false;
        }
        out[Lower(Trim(item.substr(0, eq)))] = Trim(item.substr(eq + 1));
    }
    return true;
}

}  // namespace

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
    if (std::string error; !ParseMap(map, columnMap, error)) {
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
        auto& fields = t->GetFields();
        const auto types = hostdb::FieldTypes(app, t->Name());

        // Column -> field position; -1 leaves the column out.
        const auto& header = rows.front().fields;
        std::vector<int> positions;
        std::vector<std::string> unknown;
        for (const auto& column : header) {
            std::string name = Trim(column);
            if (auto m = columnMap.find(Lower(name)); m != columnMap.end()) name = m->second;
            if (name.empty()) {
                positions.push_back(-1);
                continue;
            }
            int pos = -1;
            for (int i = 0; i < fields.Count(); ++i)
                if (fields.Exists(name) && &fields.Item(i) == &fields.Item(name)) pos = i;
            if (pos < 0) unknown.push_back(column);
            positions.push_back(pos);
        }
        if (!unknown.empty()) {
            std::string names, list;
            for (const auto& u : unknown) names += (names.empty() ? "'" : ", '") + u + "'";
            for (int i = 0; i < fields.Count(); ++i)
                list += (i ? ", " : "") + fields.Item(i).Name();
            return Fail("import", csvFile + " Zeile 1: Die Tabelle " + t->Name() +
                                      " hat kein Feld " + names + ". Ihre Felder: " + list +
                                      ". Ordnen Sie Spalten mit --map \"Spalte=FELD\" zu oder "
                                      "lassen Sie sie mit --map \"Spalte=\" weg; nichts "
                                      "importiert.");
        }

        std::vector<std::string> oids, refused;
        db.BeginTransaction();
        try {
            for (size_t r = 1; r < rows.size(); ++r) {
                const auto& row = rows[r];
                const std::string where = "Zeile " + std::to_string(row.line);
                if (row.fields.size() != header.size()) {
                    refused.push_back(where + ": " + std::to_string(row.fields.size()) +
                                      " Spalten, die Kopfzeile hat " +
                                      std::to_string(header.size()));
                    continue;
                }
                t->SetRecord(t->DefaultRecord());
                std::string problems;
                for (size_t c = 0; c < header.size(); ++c) {
                    if (positions[c] < 0) continue;
                    const std::string value = Trim(row.fields[c]);
                    try {
                        fields.Item(positions[c]).SetValue(host::Variant(value));
                    } catch (const host::AutomationError&) {
                        const auto& type = types[static_cast<size_t>(positions[c])];
                        problems += std::string(problems.empty() ? "" : "; ") + "Spalte '" +
                                    header[c] + "': '" + value + "' ist kein gültiger Wert, " +
                                    "erwartet " + HintFor(type);
                    }
                }
                if (!problems.empty()) {
                    refused.push_back(where + ": " + problems);
                    continue;
                }
                t->Insert();
                oids.push_back(t->Oid());
            }
        } catch (...) {
            db.RollbackTransaction();
            throw;
        }
        if (!refused.empty()) {
            db.RollbackTransaction();
            for (const auto& line : refused)
                std::cerr << "kmdta db import: " << csvFile << ", " << line << "\n";
            return Fail("import", std::to_string(refused.size()) +
                                      " Zeile(n) abgelehnt; nichts importiert. Korrigieren "
                                      "Sie die Zeilen und importieren Sie die Datei noch "
                                      "einmal.");
        }
        db.CommitTransaction();
        for (const auto& oid : oids) std::cout << oid << "\n";
        std::cerr << oids.size() << " Datensätze in die Tabelle " << t->Name() << " importiert.\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
