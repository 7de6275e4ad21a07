// The host's own catalogue: which tables exist, their typed fields with defaults, display
// texts and named indexes. It lives in tables "_kal_*" of the database file and is cached
// here; every name that reaches SQL is looked up in it first. Host tables are stored as
// tables "t<id>" with columns "rid" (insertion order), "oid" (object id, unique)
// and "c0".."cN" (the fields by position), so no name of a user ever becomes SQL. A rid
// may come back after the last record was deleted; statements that act on a remembered
// record therefore match rid and oid together.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/Variant.h"
#include "hostdb/Codec.h"
#include "hostdb/Names.h"
#include "hostdb/Sql.h"

namespace hostdb {

struct FieldDef {
    std::string name;
    FieldType type = FieldType::Text;
    host::Variant defaultValue;  // already converted to the field's type
};

struct IndexDef {
    std::int64_t id = 0;
    std::string name;
    std::string nameKey;      // the name folded
    std::vector<int> fields;  // positions of the key fields
    // "ORDER BY" list of this index, rid last; built from positions only.
    std::string orderBy;
    std::vector<std::string> keyExprs;
};

struct TableDef {
    std::int64_t id = 0;
    std::string name;
    std::string display;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    // folded name -> position
    std::unordered_map<std::string, int, NameKeyHash, NameKeyEqual> fieldByKey;
    // Field name exactly as declared -> position, as most lookups spell it: open addressing
    // in a power-of-two table at most half full, each slot the position + 1 (0: empty). A
    // lookup reads one slot and one name, where a node-based map chased pointers.
    std::vector<std::uint16_t> spellingSlots;

    std::string Physical() const { return "\"t" + std::to_string(id) + "\""; }
    int FieldIndex(std::string_view name) const;             // -1 when missing
    const IndexDef* FindIndex(std::string_view name) const;  // nullptr when missing
    // "c0", "c1", ... of every field, comma separated.
    std::string ColumnList() const;
};

// The SQL expression an index key of this field orders by: text without regard to case,
// empty values as '' or 0 so that they sort first and compare as values.
std::string KeyExpr(const Dialect& sql, const TableDef& table, int field);
std::string Column(int field);
// The engine's column type that holds values of a field type (Codec.h).
const char* ColumnType(const Dialect& sql, FieldType type);

class Catalogue {
public:
    // Creates the catalogue tables in an empty file.
    static void Initialise(Connection& conn);
    // True when the file carries a host catalogue.
    static bool IsHostDatabase(Connection& conn);

    void Load(Connection& conn);
    // Changes whenever the catalogue is loaded again (a table or index was added, or a
    // change was rolled back).
    std::uint64_t Generation() const { return generation_; }
    // The count of schema changes in the database when the catalogue was loaded
    // (Dialect::schemaVersion); another program that adds a table or field changes it.
    std::int64_t SchemaVersion() const { return schemaVersion_; }
    static std::int64_t ReadSchemaVersion(Connection& conn);

    const std::vector<std::shared_ptr<TableDef>>& Tables() const { return tables_; }
    std::shared_ptr<TableDef> Find(std::string_view name) const;

    // Schema changes; each raises err::InvalidArgument for a name that is not valid or
    // already taken, err::ItemNotFound for an unknown table or field.
    void CreateTable(Connection& conn, std::string_view name, std::string_view display,
                     const std::vector<FieldDef>& fields);
    void AddIndex(Connection& conn, std::string_view table, std::string_view name,
                  const std::vector<std::string>& fields);
    // Appends a field after the table's last one.
    void AddField(Connection& conn, std::string_view table, const FieldDef& field);

    // The physical table of `t` and the physical index `ix` of `t`, for catalogue rows
    // already written (by the schema changes above, or copied from another database).
    static void MakeTable(Connection& conn, const TableDef& t);
    static void MakeIndex(Connection& conn, const TableDef& t, const IndexDef& ix);

private:
    static void Finish(const Dialect& sql, TableDef& t);
    std::vector<std::shared_ptr<TableDef>> tables_;
    std::uint64_t generation_ = 0;
    std::int64_t schemaVersion_ = -1;
    std::unordered_map<std::string, std::shared_ptr<TableDef>, NameKeyHash, NameKeyEqual> byKey_;
    // The same by the name exactly as declared: most lookups spell it so.
    std::unordered_map<std::string, std::shared_ptr<TableDef>, SpellingHash, std::equal_to<>>
        bySpelling_;
};

}  // namespace hostdb
