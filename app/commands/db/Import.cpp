/*
 * Implements "kmdta db import", which appends the rows of a CSV file to a table. Prepare does
 * everything that needs no database: it reads the column map, reads the file as raw bytes, decodes
 * them, picks the separator and parses the records into rows_. ExecuteWithDatabase hands rows_ and
 * columnMap_ to ImportRows. It reports every refused row, and prints the new object ids only when
 * no row was refused.
 */
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "commands/db/DbCommands.h"
#include "hostimport/Csv.h"
#include "hostimport/ImportRows.h"
#include "hostimport/TextEncoding.h"

namespace kmdta::app::db {

using namespace hostimport;
namespace {

// kmdta db import DB TABLE FILE: all rows or none; prints the new object ids.
class Import : public DbCommand {
public:
    Import()
        : DbCommand(
              "import", "die Zeilen einer CSV-Datei an eine Tabelle anhängen",
              "Die Zeilen einer CSV-Datei, wie Tabellenkalkulationen und Banking-Programme sie "
              "schreiben, an eine Tabelle anhängen und ihre Objekt-IDs ausgeben. Felder sind durch "
              "';' oder ',' getrennt (wird erkannt), der Text ist UTF-8 oder Windows-1252 (wird "
              "erkannt); Beträge dürfen ein Dezimalkomma und Tausenderpunkte tragen (60,00; "
              "1.234,56), Daten sind TT.MM.JJJJ oder JJJJ-MM-TT. Die Kopfzeile nennt die Felder "
              "(Groß- und Kleinschreibung egal) oder wird mit --map zugeordnet. Jede abgelehnte "
              "Zeile wird mit ihrer Nummer gemeldet; dann wird nichts gespeichert.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "die Tabelle")->required();
        cli.add_option("FILE", csvFile_, "die CSV-Datei")->required()->check(CLI::ExistingFile);
        cli.add_option("--encoding", encodingName_, "auto (Vorgabe), utf-8 oder windows-1252")
            ->check(CLI::IsMember({"auto", "utf-8", "windows-1252"}));
        cli.add_option("--separator", separatorName_, "auto (Vorgabe), ';' oder ','")
            ->check(CLI::IsMember({"auto", ";", ","}));
        cli.add_option("--map", map_,
                       "\"Spalte=FELD,...\": das Feld einer Spalte, deren Kopf kein Feldname ist; "
                       "\"Spalte=\" lässt eine Spalte aus");
    }

    // The file is read before the database is opened.
    std::optional<int> Prepare() override {
        // A malformed --map is a usage error with status 2, found before the file is read.
        if (std::string error; !ParseColumnMap(map_, columnMap_, error)) {
            Fail(error);
            return 2;
        }
        // Read in binary mode, so the bytes reach DecodeText unchanged and automatic detection
        // sees the file as written.
        std::ifstream in(csvFile_, std::ios::binary);
        std::stringstream raw;
        raw << in.rdbuf();
        const Encoding encoding = encodingName_ == "utf-8"          ? Encoding::Utf8
                                  : encodingName_ == "windows-1252" ? Encoding::Windows1252
                                                                    : Encoding::Auto;
        const std::string text = DecodeText(raw.str(), encoding);
        // The IsMember check leaves only ";" and "," besides "auto", so the first character is the
        // separator itself.
        const char separator = separatorName_ == "auto" ? DetectSeparator(text) : separatorName_[0];
        try {
            rows_ = ParseCsv(text, separator);
        } catch (const std::exception& e) {
            // A parse error ends Prepare with Fail's status 1 and a message naming the file.
            return Fail(csvFile_ + ", " + e.what() + "; nichts importiert");
        }
        // A file with no records at all has no header row to name the fields.
        if (rows_.empty()) return Fail(csvFile_ + ": die Datei hat keine Kopfzeile");
        return std::nullopt;
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto& db = app.GetDatabase();
        if (!db.GetTables().Exists(table_)) return NoSuchTable(table_);
        auto t = db.GetTables().Item(table_);
        ImportResult result;
        try {
            result = ImportRows(app, *t, rows_, columnMap_);
        } catch (const ImportError& e) {
            return Fail(csvFile_ + " " + e.what());
        }
        if (!result.refused.empty()) {
            // Every refused line is reported, not just the first, so one run shows all the rows to
            // correct; nothing is stored and the status is 1.
            for (const auto& line : result.refused) Fail(csvFile_ + ", " + line);
            return Fail(std::to_string(result.refused.size()) +
                        " Zeile(n) abgelehnt; nichts importiert. Korrigieren Sie die Zeilen und "
                        "importieren Sie die Datei noch einmal.");
        }
        // stdout carries only the object ids, one per line, while the count goes to stderr.
        for (const auto& oid : result.oids) std::cout << oid << "\n";
        std::cerr << result.oids.size() << " Datensätze in die Tabelle " << t->Name()
                  << " importiert.\n";
        return 0;
    }

    std::string table_, csvFile_, encodingName_ = "auto", separatorName_ = "auto", map_;
    std::map<std::string, std::string> columnMap_;
    // Filled by Prepare and read by ExecuteWithDatabase; the first record is the header.
    std::vector<CsvRecord> rows_;
};

}  // namespace

std::unique_ptr<Command> ImportCommand() { return std::make_unique<Import>(); }

}  // namespace kmdta::app::db
