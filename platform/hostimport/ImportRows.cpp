/*
 * Maps the header of parsed CSV records onto a table's fields and stores each following record as
 * a new table record inside one database transaction. FieldPositions resolves every header column
 * once, through the optional column map, and rejects the whole import for any unknown name before
 * a transaction begins. ImportRows then fills the table's current record for each row and collects
 * every refusal with its line. If any row was refused, it rolls everything back. ParseColumnMap
 * produces the map with lowered keys, which is the form FieldPositions looks up.
 */
#include "hostimport/ImportRows.h"

#include <cctype>
#include <sstream>

#include "host/AutomationError.h"
#include "host/TransmittedMark.h"
#include "hostdb/HostDb.h"
#include "hostdb/Names.h"

namespace hostimport {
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

// Types not listed, text types included, are described as text.
std::string HintFor(const std::string& type) {
    for (const auto& h : kTypeHints)
        if (type == h.type) return h.hint;
    return "ein Text";
}

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips only spaces and tabs; a value made only of these becomes empty.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Column -> field position; -1 leaves the column out.
std::vector<int> FieldPositions(host::Table& table, const std::vector<std::string>& header,
                                const std::map<std::string, std::string>& columnMap) {
    auto& fields = table.GetFields();
    std::vector<int> positions;
    std::vector<std::string> unknown;
    for (const auto& column : header) {
        std::string name = Trim(column);
        // Map keys are lowered, so a column "Name" finds an entry written "name=..."; a mapping to
        // an empty name drops the column.
        if (auto m = columnMap.find(Lower(name)); m != columnMap.end()) name = m->second;
        if (name.empty()) {
            positions.push_back(-1);
            continue;
        }
        int pos = -1;
        for (int i = 0; i < fields.Count(); ++i)
            if (fields.Exists(name) && &fields.Item(i) == &fields.Item(name)) pos = i;
        // Unknown columns are collected first so that one error names all of them together with
        // the table's fields.
        if (pos < 0) unknown.push_back(column);
        positions.push_back(pos);
    }
    if (!unknown.empty()) {
        std::string names, list;
        for (const auto& u : unknown) names += (names.empty() ? "'" : ", '") + u + "'";
        for (int i = 0; i < fields.Count(); ++i) list += (i ? ", " : "") + fields.Item(i).Name();
        throw ImportError("Zeile 1: Die Tabelle " + table.Name() + " hat kein Feld " + names +
                          ". Ihre Felder: " + list +
                          ". Ordnen Sie Spalten mit --map \"Spalte=FELD\" zu oder lassen Sie "
                          "sie mit --map \"Spalte=\" weg; nichts importiert.");
    }
    return positions;
}

constexpr const char* kMarkRefused =
    "Spalte 'BLZ': 'OK' markiert Einträge, die ein Zahlungslauf schon übertragen hat; nur der "
    "Lauf setzt diese Markierung. Ein so eingelesener Eintrag würde beim nächsten Lauf ohne "
    "Zahlung aus der Liste entfernt. Lassen Sie das Feld leer";

}  // namespace

bool ParseColumnMap(const std::string& text, std::map<std::string, std::string>& out,
                    std::string& error) {
    std::stringstream items(text);
    for (std::string item; std::getline(items, item, ',');) {
        // Empty items, such as the one after a trailing comma, are skipped.
        if (Trim(item).empty()) continue;
        const auto eq = item.find('=');
        if (eq == std::string::npos) {
            error = "--map erwartet Spalte=FELD, nicht '" + item + "'";
            return false;
        }
        // A later entry for the same column replaces an earlier one; spaces and tabs around both
        // sides are dropped.
        out[Lower(Trim(item.substr(0, eq)))] = Trim(item.substr(eq + 1));
    }
    return true;
}

ImportResult ImportRows(host::Application& app, host::Table& table,
                        const std::vector<CsvRecord>& rows,
                        const std::map<std::string, std::string>& columnMap) {
    ImportResult result;
    // With no records, no transaction is begun; a header alone commits an empty transaction.
    if (rows.empty()) return result;
    const auto& header = rows.front().fields;
    // ImportError is raised here, before the transaction begins, so an unknown column needs no
    // rollback.
    const std::vector<int> positions = FieldPositions(table, header, columnMap);
    const auto types = hostdb::FieldTypes(app, table.Name());
    auto& fields = table.GetFields();
    auto& db = app.GetDatabase();
    // Only a payment run marks a list entry as transmitted.
    const bool markedTransmitted = hostdb::Fold(table.Name()) == "kmdta_lastschriften";

    db.BeginTransaction();
    try {
        for (size_t r = 1; r < rows.size(); ++r) {
            const auto& row = rows[r];
            const std::string where = "Zeile " + std::to_string(row.line);
            // A row with too many or too few fields is refused whole rather than guessing which
            // column is missing.
            if (row.fields.size() != header.size()) {
                result.refused.push_back(where + ": " + std::to_string(row.fields.size()) +
                                         " Spalten, die Kopfzeile hat " +
                                         std::to_string(header.size()));
                continue;
            }
            // Resets the record to the table's defaults so that left-out or refused columns never
            // carry values over from the previous row.
            table.SetRecord(table.DefaultRecord());
            std::string problems;
            for (size_t c = 0; c < header.size(); ++c) {
                if (positions[c] < 0) continue;
                const std::string value = Trim(row.fields[c]);
                // A value the field refuses is noted and the remaining columns are still tried, so
                // one refusal lists every bad column of the row.
                try {
                    fields.Item(positions[c]).SetValue(host::Variant(value));
                } catch (const host::AutomationError&) {
                    // Positions are field indexes, so the type list is read by the same index.
                    const auto& type = types[static_cast<size_t>(positions[c])];
                    problems += std::string(problems.empty() ? "" : "; ") + "Spalte '" + header[c] +
                                "': '" + value + "' ist kein gültiger Wert, " + "erwartet " +
                                HintFor(type);
                }
            }
            // Checked after all values are set, so any column that maps to BLZ is caught, whatever
            // its header spelling.
            if (markedTransmitted && host::IsTransmittedMark(fields.Item("BLZ").Value().ToText()))
                problems += std::string(problems.empty() ? "" : "; ") + kMarkRefused;
            if (!problems.empty()) {
                result.refused.push_back(where + ": " + problems);
                continue;
            }
            table.Insert();
            result.oids.push_back(table.Oid());
        }
    } catch (...) {
        db.RollbackTransaction();
        throw;
    }
    // Refused rows do not stop the loop, so the result lists every refusal; the rows already
    // inserted are then undone and their oids dropped.
    if (!result.refused.empty()) {
        db.RollbackTransaction();
        result.oids.clear();
        return result;
    }
    db.CommitTransaction();
    return result;
}

}  // namespace hostimport
