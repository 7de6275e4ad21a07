/*
 * Keeps the host catalogue in the _kal_* tables and mirrors it in memory as shared TableDef
 * objects. Each schema change (CreateTable, AddField, AddIndex) checks names against the cached
 * definitions, writes catalogue rows, creates the physical table, column or index, and then calls
 * Load. Load rereads every catalogue table and rebuilds the lookups. Finish, run by Load on each
 * table, fills the derived parts of a TableDef: the folded-name map, the spelling table, and each
 * index's key expressions and ORDER BY list. Physical names are built only from numeric ids and
 * positions.
 */
#include "hostdb/Catalogue.h"

#include <set>

#include "host/AutomationError.h"
#include "host/DebitList.h"
#include "hostdb/Fold.h"
#include "hostdb/Names.h"

namespace hostdb {
namespace {

// Stored as the 'format' row of _kal_meta by Initialise; IsHostDatabase accepts a file only when
// that row equals this text exactly.
constexpr const char* kFormat = "kmdta-host 1";

[[noreturn]] void Invalid(const std::string& text) {
    throw host::AutomationError(host::err::InvalidArgument, "hostdb", text);
}

// Reads the comma-separated positions that AddIndex stores in _kal_indexes.fields: "0,2" gives {0,
// 2} and an empty string gives an empty list. A part that is not a number makes std::stoi throw.
std::vector<int> ParsePositions(const std::string& s) {
    std::vector<int> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(',', i);
        if (j == std::string::npos) j = s.size();
        out.push_back(std::stoi(s.substr(i, j - i)));
        i = j + 1;
    }
    return out;
}

// The search for a name in TableDef::spellingSlots (a power of two in size) starts at
// FirstSlot and goes on slot by slot, wrapping round, until an empty one.
size_t FirstSlot(std::string_view name, size_t slots) { return SpellingHash{}(name) & (slots - 1); }
// Masking with slots - 1 wraps the last slot round to 0 (with 8 slots, 7 goes to 0), which works
// only because slots is a power of two.
size_t NextSlot(size_t at, size_t slots) { return (at + 1) & (slots - 1); }

}  // namespace

// Probes the spelling table for the exact name first, comparing the stored field's name because
// different names can share a slot. When the probe reaches an empty slot, it falls back to the
// folded-name map.
int TableDef::FieldIndex(std::string_view name) const {
    const size_t slots = spellingSlots.size();
    // A definition that Finish has not filled has no slots, and masking with slots - 1 would then
    // index an empty vector.
    if (slots > 0) {
        for (size_t at = FirstSlot(name, slots); spellingSlots[at] != 0; at = NextSlot(at, slots)) {
            const size_t field = spellingSlots[at] - 1u;
            if (fields[field].name == name) return static_cast<int>(field);
        }
    }
    auto it = fieldByKey.find(NameKey{name});
    return it == fieldByKey.end() ? -1 : it->second;
}

// Folds the requested name and compares it with each index's nameKey, which Load fills with Fold
// of the stored name; this is a linear scan over the table's indexes.
const IndexDef* TableDef::FindIndex(std::string_view name) const {
    const FoldedName key(name);
    for (const auto& ix : indexes)
        if (ix.nameKey == key.View()) return &ix;
    return nullptr;
}

// Builds the quoted column name of a field position, e.g. 3 gives "c3" with its quotes; no user
// name goes into it.
std::string Column(int field) { return "\"c" + std::to_string(field) + "\""; }

std::string TableDef::ColumnList() const {
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) s += ',';
        s += Column(static_cast<int>(i));
    }
    return s;
}

// Only Text fields take the dialect's text key; number, currency, date and boolean fields all take
// the number key.
std::string KeyExpr(const Dialect& sql, const TableDef& table, int field) {
    if (table.fields[static_cast<size_t>(field)].type == FieldType::Text)
        return sql.TextKey(Column(field));
    return sql.NumberKey(Column(field));
}

void Catalogue::Initialise(Connection& conn) {
    const Dialect& d = conn.Sql();
    // The id column type and the untyped value column type come from the dialect, so the same
    // statements serve SQLite and the server.
    const std::string id = d.autoId;
    const std::string any = d.any;
    // Company data is looked up without regard to the case of its key: by the collation on
    // SQLite, by lower() on the server (Core::Company).
    const std::string companyKey =
        d.server ? "key text PRIMARY KEY" : "key TEXT PRIMARY KEY COLLATE NOCASE";
    conn.Exec(
        "CREATE TABLE _kal_meta(key TEXT PRIMARY KEY, value TEXT);"
        "CREATE TABLE _kal_tables(id " +
        id +
        ", name TEXT NOT NULL,"
        " name_key TEXT NOT NULL UNIQUE, display TEXT NOT NULL DEFAULT '');"
        "CREATE TABLE _kal_fields(table_id INTEGER NOT NULL, pos INTEGER NOT NULL,"
        " name TEXT NOT NULL, name_key TEXT NOT NULL, type TEXT NOT NULL, def_kind INTEGER,"
        " def_value " +
        any +
        ", PRIMARY KEY(table_id, pos), UNIQUE(table_id, name_key));"
        "CREATE TABLE _kal_indexes(id " +
        id +
        ","
        " table_id INTEGER NOT NULL, name TEXT NOT NULL, name_key TEXT NOT NULL,"
        " fields TEXT NOT NULL, UNIQUE(table_id, name_key));"
        "CREATE TABLE _kal_properties(id " +
        id +
        ","
        " scope INTEGER NOT NULL, owner TEXT NOT NULL, name TEXT NOT NULL,"
        " name_key TEXT NOT NULL, kind INTEGER NOT NULL, value " +
        any +
        ","
        " UNIQUE(scope, owner, name_key));"
        "CREATE TABLE _kal_vars(id " +
        id +
        ", name TEXT NOT NULL,"
        " name_key TEXT NOT NULL UNIQUE, kind INTEGER NOT NULL, value " +
        any +
        ","
        " protected INTEGER NOT NULL DEFAULT 0, table_name TEXT NOT NULL DEFAULT '');"
        "CREATE TABLE _kal_company(" +
        companyKey + ", value TEXT NOT NULL);");
    // Only a server gets the fold function and the compatibility statements, and both run before
    // the format row is written.
    if (d.server) {
        conn.Exec(FoldFunctionSql());
        conn.Exec(kServerCompatibilitySql);
    }
    // The format row is written last; IsHostDatabase looks for this row.
    conn.Cached("INSERT INTO _kal_meta(key, value) VALUES('format', ?)").Bind(1, kFormat).Run();
}

// First asks the dialect whether _kal_meta exists, so a file without it returns false rather than
// running the SELECT on a missing table. After that, the format row must match kFormat.
bool Catalogue::IsHostDatabase(Connection& conn) {
    Statement st(conn, conn.Sql().tableExists);
    st.Bind(1, std::string_view("_kal_meta"));
    if (!st.Step()) return false;
    Statement fmt(conn, "SELECT value FROM _kal_meta WHERE key='format'");
    return fmt.Step() && fmt.Text(0) == kFormat;
}

// Rebuilds every derived member from fields and indexes, clearing each first, so it can run again
// on a definition that Load refilled.
void Catalogue::Finish(const Dialect& sql, TableDef& t) {
    t.fieldByKey.clear();
    // Takes the smallest power of two, at least 2, that is no smaller than twice the field count,
    // so the table is at most half full. For example, 5 fields need 10, giving 16 slots, and no
    // fields give 2 slots.
    size_t slots = 2;
    while (slots < 2 * t.fields.size()) slots *= 2;
    t.spellingSlots.assign(slots, 0);
    for (size_t i = 0; i < t.fields.size(); ++i) {
        t.fieldByKey.emplace(Fold(t.fields[i].name), static_cast<int>(i));
        // Uses linear probing from the hash slot to the first free one; a free slot always exists
        // because at most half are used. The slot stores position + 1 so that 0 can mean empty.
        size_t at = FirstSlot(t.fields[i].name, slots);
        while (t.spellingSlots[at] != 0) at = NextSlot(at, slots);
        t.spellingSlots[at] = static_cast<std::uint16_t>(i + 1);
    }
    // Gives each index one key expression per field and an ORDER BY of them followed by rid, the
    // same list MakeIndex indexes. For example, fields {0, 2} give "<key of c0>,<key of c2>,rid".
    for (auto& ix : t.indexes) {
        ix.orderBy.clear();
        ix.keyExprs.clear();
        for (int f : ix.fields) {
            ix.keyExprs.push_back(KeyExpr(sql, t, f));
            ix.orderBy += ix.keyExprs.back() + ",";
        }
        ix.orderBy += "rid";
    }
}

void Catalogue::Load(Connection& conn) {
    // Definitions already handed out are updated in place, so that open tables see a new
    // index at once.
    ++generation_;
    // Holds the objects handed out before, by id, so a table still in the catalogue keeps its
    // object. A table no longer there drops out of tables_ and the lookups, while its holders keep
    // the old definition.
    std::unordered_map<std::int64_t, std::shared_ptr<TableDef>> previous;
    for (auto& t : tables_) previous[t->id] = t;
    tables_.clear();
    byKey_.clear();
    bySpelling_.clear();
    std::unordered_map<std::int64_t, std::shared_ptr<TableDef>> byId;
    Statement ts(conn, "SELECT id, name, display FROM _kal_tables ORDER BY id");
    while (ts.Step()) {
        auto old = previous.find(ts.Int(0));
        auto t = old != previous.end() ? old->second : std::make_shared<TableDef>();
        *t = TableDef{};
        t->id = ts.Int(0);
        t->name = ts.Text(1);
        t->display = ts.Text(2);
        byId[t->id] = t;
        tables_.push_back(t);
        byKey_[Fold(t->name)] = t;
        bySpelling_[t->name] = t;
    }
    // Rows come ordered by pos, so each field's place in the vector is its position, which Column,
    // the index lists and the spelling slots rely on.
    Statement fs(conn,
                 "SELECT table_id, name, type, def_kind, def_value FROM _kal_fields "
                 "ORDER BY table_id, pos");
    while (fs.Step()) {
        auto it = byId.find(fs.Int(0));
        // Skips rows of a table id that the first query did not return.
        if (it == byId.end()) continue;
        FieldDef f;
        f.name = fs.Text(1);
        // Takes an unknown type name as Text.
        f.type = ParseFieldType(fs.Text(2)).value_or(FieldType::Text);
        // A NULL def_kind gives the field type's empty value; rows written by InsertFieldRow
        // always carry a kind.
        f.defaultValue = fs.IsNull(3) ? ConvertToField(f.type, host::Variant()) : ReadAny(fs, 3, 4);
        it->second->fields.push_back(std::move(f));
    }
    Statement is(conn, "SELECT id, table_id, name, fields FROM _kal_indexes ORDER BY id");
    while (is.Step()) {
        auto it = byId.find(is.Int(1));
        if (it == byId.end()) continue;
        IndexDef ix;
        ix.id = is.Int(0);
        ix.name = is.Text(2);
        ix.nameKey = Fold(ix.name);
        // The positions are read as AddIndex stored them, while nameKey is recomputed from the
        // name instead of being read from name_key.
        ix.fields = ParsePositions(is.Text(3));
        it->second->indexes.push_back(std::move(ix));
    }
    // Finish runs only after the fields and indexes of every table are read, because it needs
    // both.
    for (auto& t : tables_) Finish(conn.Sql(), *t);
    schemaVersion_ = ReadSchemaVersion(conn);
}

std::int64_t Catalogue::ReadSchemaVersion(Connection& conn) {
    Statement st(conn, conn.Sql().schemaVersion);
    // Returns -1 when the dialect's query returns no row.
    return st.Step() ? st.Int(0) : -1;
}

std::shared_ptr<TableDef> Catalogue::Find(std::string_view name) const {
    // The exact spelling is tried first; the folded-name map then catches any other spelling that
    // folds to the same key.
    if (auto exact = bySpelling_.find(name); exact != bySpelling_.end()) return exact->second;
    auto it = byKey_.find(NameKey{name});
    return it == byKey_.end() ? nullptr : it->second;
}

namespace {

// Records field `pos` of table `tableId` in the catalogue.
void InsertFieldRow(Connection& conn, std::int64_t tableId, int pos, const FieldDef& f) {
    auto& fi = conn.Cached(
        "INSERT INTO _kal_fields(table_id, pos, name, name_key, type, def_kind, def_value) "
        "VALUES(?,?,?,?,?,?,?)");
    // The default is converted to the field type before it is stored, so Load reads it back
    // already typed.
    const host::Variant def = ConvertToField(f.type, f.defaultValue);
    fi.Bind(1, tableId).Bind(2, static_cast<std::int64_t>(pos)).Bind(3, f.name);
    fi.Bind(4, Fold(f.name)).Bind(5, FieldTypeName(f.type));
    // Writes the kind into def_kind and the value into def_value; the kind keeps an Empty default
    // apart from a Null one.
    BindAny(fi, 6, 7, def);
    fi.Run();
}

// The column definition of field `pos`, in the engine's types.
std::string ColumnDef(const Dialect& d, int pos, FieldType type) {
    return Column(pos) + " " + ColumnType(d, type);
}

}  // namespace

const char* ColumnType(const Dialect& sql, FieldType type) {
    // Indexed by the FieldType value, so this order must follow the enum. Text, number, currency,
    // date and boolean map to text, real, integer, real and integer, the storage that Codec.h
    // lists.
    const char* const types[] = {sql.text, sql.real, sql.integer, sql.real, sql.integer};
    return types[static_cast<int>(type)];
}

void Catalogue::CreateTable(Connection& conn, std::string_view name, std::string_view display,
                            const std::vector<FieldDef>& fields) {
    // Every check runs before anything is written, so a rejected request leaves the database
    // unchanged.
    if (!IsValidName(name)) Invalid("Ungültiger Tabellenname '" + std::string(name) + "'");
    if (Find(name)) Invalid("Die Tabelle '" + std::string(name) + "' existiert bereits");
    if (fields.empty()) Invalid("Die Tabelle '" + std::string(name) + "' braucht ein Feld");
    // Duplicates are found by folded name, so two spellings that fold alike count as the same
    // field.
    std::set<std::string> seen;
    for (const auto& f : fields) {
        if (!IsValidName(f.name)) Invalid("Ungültiger Feldname '" + f.name + "'");
        if (!seen.insert(Fold(f.name)).second)
            Invalid("Das Feld '" + f.name + "' ist doppelt angegeben");
    }
    auto& ins = conn.Cached("INSERT INTO _kal_tables(name, name_key, display) VALUES(?,?,?)" +
                            conn.Sql().ReturningId("id"));
    ins.Bind(1, name).Bind(2, Fold(name)).Bind(3, display).Run();
    TableDef t;
    // The id the insert just assigned, which also names the physical table "t<id>".
    t.id = conn.LastInsertRowid();
    t.fields = fields;
    // Field rows take positions 0 to n-1 in the order the fields are given.
    for (size_t i = 0; i < fields.size(); ++i)
        InsertFieldRow(conn, t.id, static_cast<int>(i), fields[i]);
    // MakeTable uses only the id, the name and the fields, so this unfinished TableDef is enough;
    // Load then builds the cached, finished definition.
    MakeTable(conn, t);
    Load(conn);
}

void Catalogue::MakeTable(Connection& conn, const TableDef& t) {
    // The rid column definition comes from the dialect and oid is unique per table. Each field
    // follows as c<position> with the engine type of its field type.
    std::string ddl =
        "CREATE TABLE " + t.Physical() + "(" + conn.Sql().recordId + ", oid TEXT NOT NULL UNIQUE";
    for (size_t i = 0; i < t.fields.size(); ++i)
        ddl += "," + ColumnDef(conn.Sql(), static_cast<int>(i), t.fields[i].type);
    ddl += ")";
    // The backup and the archive of the debit list only ever get new records.
    if (t.name != host::debits::kBackup && t.name != host::debits::kArchive)
        ddl += conn.Sql().rewrittenTable;
    conn.Exec(ddl);
}

void Catalogue::AddField(Connection& conn, std::string_view table, const FieldDef& field) {
    auto t = Find(table);
    if (!t)
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Unbekannte Tabelle '" + std::string(table) + "'");
    if (!IsValidName(field.name)) Invalid("Ungültiger Feldname '" + field.name + "'");
    if (t->FieldIndex(field.name) >= 0)
        Invalid("Das Feld '" + t->name + "->" + field.name + "' existiert bereits");
    // Existing records read the new column as NULL, which every reader takes as the
    // field's empty value, as for a record stored before a default was set.
    const int pos = static_cast<int>(t->fields.size());
    // The new column is c<count>, e.g. c3 for a table with three fields. The catalogue row is
    // written first and Load runs last, so the cached definition gains the field.
    InsertFieldRow(conn, t->id, pos, field);
    conn.Exec("ALTER TABLE " + t->Physical() + " ADD COLUMN " +
              ColumnDef(conn.Sql(), pos, field.type));
    Load(conn);
}

void Catalogue::AddIndex(Connection& conn, std::string_view table, std::string_view name,
                         const std::vector<std::string>& fields) {
    auto t = Find(table);
    if (!t)
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Unbekannte Tabelle '" + std::string(table) + "'");
    if (!IsValidName(name)) Invalid("Ungültiger Indexname '" + std::string(name) + "'");
    // Index names are compared folded, as FindIndex does.
    if (t->FindIndex(name)) Invalid("Der Index '" + std::string(name) + "' existiert bereits");
    if (fields.empty()) Invalid("Der Index '" + std::string(name) + "' braucht ein Feld");
    std::string positions;
    std::vector<int> pos;
    for (const auto& f : fields) {
        // Each field name goes through FieldIndex, so an exact or a folded spelling both resolve.
        // The positions are kept as text for the catalogue and as numbers for MakeIndex; fields at
        // positions 0 and 2 give "0,2".
        const int p = t->FieldIndex(f);
        if (p < 0)
            throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                        "Unbekanntes Feld '" + t->name + "->" + f + "'");
        if (!positions.empty()) positions += ',';
        positions += std::to_string(p);
        pos.push_back(p);
    }
    auto& ins =
        conn.Cached("INSERT INTO _kal_indexes(table_id, name, name_key, fields) VALUES(?,?,?,?)" +
                    conn.Sql().ReturningId("id"));
    ins.Bind(1, t->id).Bind(2, name).Bind(3, Fold(name)).Bind(4, positions).Run();
    IndexDef ix;
    ix.id = conn.LastInsertRowid();
    ix.fields = std::move(pos);
    // ix carries only id and fields, which is all MakeIndex uses; Load afterwards builds keyExprs
    // and orderBy through Finish.
    MakeIndex(conn, *t, ix);
    Load(conn);
}

// Names the physical index "t<table id>_x<index id>" and orders it by the fields' key expressions
// and then rid, matching the orderBy that Finish builds for the same index.
void Catalogue::MakeIndex(Connection& conn, const TableDef& t, const IndexDef& ix) {
    std::string cols;
    for (int p : ix.fields) cols += KeyExpr(conn.Sql(), t, p) + ",";
    conn.Exec("CREATE INDEX \"t" + std::to_string(t.id) + "_x" + std::to_string(ix.id) + "\" ON " +
              t.Physical() + "(" + cols + "rid)");
}

}  // namespace hostdb
