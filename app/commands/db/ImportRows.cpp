/*
 * Stores parsed CSV records in a host table inside one transaction. Positions maps each header
 * name to its field index, StoreRows fills and inserts one record per data row, and ImportRows
 * wraps both in begin, commit or rollback. Any failure becomes an ImportError naming the source,
 * the line and, where known, the field.
 */
#include "commands/db/ImportRows.h"

#include "host/AutomationError.h"

namespace kmdta::app::db {
namespace {

// The field position of each header name.
std::vector<int> Positions(host::Table& table, const std::vector<std::string>& header,
                           const std::string& source) {
    auto& fields = table.GetFields();
    std::vector<int> positions;
    for (const auto& name : header) {
        if (!fields.Exists(name))
            throw ImportError(source + " line 1: the table " + table.Name() + " has no field '" +
                              name + "'");
        // Comparing the items found by name and by index, by identity, gives the position of the
        // name as the table holds it.
        for (int i = 0; i < fields.Count(); ++i)
            if (&fields.Item(i) == &fields.Item(name)) positions.push_back(i);
    }
    return positions;
}

std::vector<std::string> StoreRows(host::Table& table, const std::vector<CsvRecord>& rows,
                                   const std::string& source) {
    const auto& header = rows.front().fields;
    const std::vector<int> positions = Positions(table, header, source);
    auto& fields = table.GetFields();
    std::vector<std::string> oids;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        std::string where = source + " line " + std::to_string(row.line);
        if (row.fields.size() != header.size())
            throw ImportError(where + ": " + std::to_string(row.fields.size()) +
                              " fields, the header has " + std::to_string(header.size()));
        try {
            // Each row starts from the table's default record, so fields absent from the header
            // keep their defaults.
            table.SetRecord(table.DefaultRecord());
            for (size_t c = 0; c < header.size(); ++c) {
                where = source + " line " + std::to_string(row.line) + ", field " + header[c] +
                        " ('" + row.fields[c] + "')";
                fields.Item(positions[c]).SetValue(row.fields[c]);
            }
            table.Insert();
            oids.push_back(table.Oid());
        } catch (const host::AutomationError& e) {
            throw ImportError(where + ": " + e.description() + "; nothing imported");
        }
    }
    return oids;
}

}  // namespace

std::vector<std::string> ImportRows(host::Database& db, host::Table& table,
                                    const std::vector<CsvRecord>& rows, const std::string& source) {
    // Checked before the transaction opens, since StoreRows reads rows.front() as the header.
    if (rows.empty()) throw ImportError(source + ": no header row");
    db.BeginTransaction();
    std::vector<std::string> oids;
    try {
        oids = StoreRows(table, rows, source);
    } catch (...) {
        db.RollbackTransaction();
        throw;
    }
    db.CommitTransaction();
    return oids;
}

}  // namespace kmdta::app::db
