#include "hostdb/Copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/AutomationError.h"
#include "hostdb/Catalogue.h"
#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/PgConnection.h"

namespace hostdb {
namespace {

// How a column is read and written: by its stored type, or (Any) as a value of any type
// with its kind in the column before it (Codec.h BindAny/ReadAny), so that an engine may
// keep such values as text.
enum class Kind { Int, Real, Text, Any };

struct ColumnSpec {
    std::string names;  // one column; for Any the kind column and the value column
    Kind kind;
};

int Width(Kind kind) { return kind == Kind::Any ? 2 : 1; }

// A table of the host's own, copied row by row as it is.
struct HostTable {
    const char* name;
    const char* order;  // the key the rows are read in
    std::vector<ColumnSpec> columns;
    std::int64_t CopyReport::*count;  // where the report counts its rows; nullptr: nowhere
};

const std::vector<HostTable>& CatalogueTables() {
    static const std::vector<HostTable> tables = {
        {"_kal_tables",
         "id",
         {{"id", Kind::Int},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"display", Kind::Text}},
         nullptr},
        {"_kal_fields",
         "table_id, pos",
         {{"table_id", Kind::Int},
          {"pos", Kind::Int},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"type", Kind::Text},
          {"def_kind, def_value", Kind::Any}},
         nullptr},
        {"_kal_indexes",
         "id",
         {{"id", Kind::Int},
          {"table_id", Kind::Int},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"fields", Kind::Text}},
         nullptr},
    };
    return tables;
}

const std::vector<HostTable>& SettingTables() {
    static const std::vector<HostTable> tables = {
        {"_kal_properties",
         "id",
         {{"id", Kind::Int},
          {"scope", Kind::Int},
          {"owner", Kind::Text},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"kind, value", Kind::Any}},
         &CopyReport::properties},
        {"_kal_vars",
         "id",
         {{"id", Kind::Int},
          {"name", Kind::Text},
          {"name_key", Kind::Text},
          {"kind, value", Kind::Any},
          {"protected", Kind::Int},
          {"table_name", Kind::Text}},
         &CopyReport::namedValues},
        {"_kal_company",
         "key",
         {{"key", Kind::Text}, {"value", Kind::Text}},
         &CopyReport::companyData},
    };
    return tables;
}

const HostTable& JournalTable() {
    static const HostTable table = {"_kal_journal",
                                    "name",
                                    {{"name", Kind::Text}, {"value", Kind::Text}},
                                    &CopyReport::journalEntries};
    return table;
}

// The columns of a host table: rid, object id, the fields by position.
std::vector<ColumnSpec> RecordColumns(const TableDef& t) {
    static constexpr Kind kStored[] = {Kind::Text, Kind::Real, Kind::Int, Kind::Real, Kind::Int};
    std::vector<ColumnSpec> columns = {{"rid", Kind::Int}, {"oid", Kind::Text}};
    for (size_t i = 0; i < t.fields.size(); ++i)
        columns.push_back(
            {Column(static_cast<int>(i)), kStored[static_cast<int>(t.fields[i].type)]});
    return columns;
}

// One value between reading it from the source and writing its batch to the target.
struct Value {
    bool null = true;
    std::int64_t i = 0;
    double r = 0;
    std::string text;  // keeps its storage from batch to batch
    host::Variant any;
};

void Read(const Statement& st, int col, Kind kind, Value& v) {
    v.null = st.IsNull(col);
    if (v.null) return;
    switch (kind) {
        case Kind::Int:
            v.i = st.Int(col);
            break;
        case Kind::Real:
            v.r = st.Real(col);
            break;
        case Kind::Text:
            v.text.assign(st.TextView(col));
            break;
        case Kind::Any:
            v.any = ReadAny(st, col, col + 1);
            break;
    }
}

void Bind(Statement& st, int pos, Kind kind, const Value& v) {
    if (v.null) {
        for (int k = 0; k < Width(kind); ++k) st.BindNull(pos + k);
        return;
    }
    switch (kind) {
        case Kind::Int:
            st.Bind(pos, v.i);
            break;
        case Kind::Real:
            st.Bind(pos, v.r);
            break;
        case Kind::Text:
            st.BindRef(pos, v.text);  // the batch keeps it until the statement has run
            break;
        case Kind::Any:
            BindAny(st, pos, pos + 1, v.any);
            break;
    }
}

// Parameters of one statement, within what both engines take; the rows of a batch are
// also capped, so that a batch of a narrow table stays small.
constexpr size_t kMaxParameters = 8000;
constexpr size_t kMaxBatchRows = 256;

// Copies the rows of `table` (a name of this file, never of a user) in the order of
// `order`, many rows per INSERT; only one batch is held in memory. Returns the rows copied.
std::int64_t CopyRows(Connection& from, Connection& to, const std::string& table,
                      const std::string& order, const std::vector<ColumnSpec>& columns) {
    std::string names, row;
    size_t width = 0;
    for (const auto& c : columns) {
        names += (names.empty() ? "" : ",") + c.names;
        for (int k = 0; k < Width(c.kind); ++k) row += (row.empty() ? "?" : ",?");
        width += static_cast<size_t>(Width(c.kind));
    }
    const size_t batch = std::clamp<size_t>(kMaxParameters / width, 1, kMaxBatchRows);
    const auto insert = [&](size_t rows) {
        std::string sql = "INSERT INTO " + table + "(" + names + ") VALUES";
        for (size_t r = 0; r < rows; ++r) sql += (r ? ",(" : "(") + row + ")";
        return sql;
    };
    std::vector<Value> values(batch * columns.size());
    size_t held = 0;
    std::int64_t copied = 0;
    const auto flush = [&] {
        if (held == 0) return;
        Statement& ins = to.Cached(insert(held));
        int pos = 1;
        for (size_t r = 0; r < held; ++r)
            for (size_t c = 0; c < columns.size(); ++c) {
                Bind(ins, pos, columns[c].kind, values[r * columns.size() + c]);
                pos += Width(columns[c].kind);
            }
        ins.Run();
        copied += static_cast<std::int64_t>(held);
        held = 0;
    };
    Statement& read = from.Cached("SELECT " + names + " FROM " + table + " ORDER BY " + order);
    try {
        while (read.Step()) {
            int col = 0;
            for (size_t c = 0; c < columns.size(); ++c) {
                Read(read, col, columns[c].kind, values[held * columns.size() + c]);
                col += Width(columns[c].kind);
            }
            if (++held == batch) flush();
        }
    } catch (...) {
        read.Reset();
        throw;
    }
    read.Reset();
    flush();
    return copied;
}

std::int64_t CopyRows(Connection& from, Connection& to, const HostTable& t) {
    return CopyRows(from, to, t.name, t.order, t.columns);
}

// A transaction of a connection outside any Core: on the source, every table is read as of
// one moment; on the target, all of the copy is written or nothing. Rolled back unless
// committed.
class Transaction {
public:
    // `reading`: on a server the source is read as of the moment the copy began.
    Transaction(Connection& conn, bool reading) : conn_(conn) {
        conn_.Exec(reading && conn_.OnServer() ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"
                                               : "BEGIN");
        conn_.SetTransactionOpen(true);
    }
    ~Transaction() {
        if (!open_) return;
        conn_.RollbackIfOpen();
        conn_.SetTransactionOpen(false);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit() {
        conn_.Exec("COMMIT");
        conn_.SetTransactionOpen(false);
        open_ = false;
    }

private:
    Connection& conn_;
    bool open_ = true;
};

// The catalogue first, with the physical tables and indexes made from it by the target's
// own engine; then the records of every table, the settings and the journal.
void CopyAll(Connection& from, Connection& to, CopyReport& report) {
    Catalogue catalogue;
    catalogue.Load(from);
    Catalogue::Initialise(to);
    for (const auto& t : CatalogueTables()) CopyRows(from, to, t);
    for (const auto& def : catalogue.Tables()) {
        Catalogue::MakeTable(to, *def);
        // The indexes before the records: made afterwards, each would sort all keys at once,
        // in memory (a million list entries: 90 MB more at the peak, and no faster).
        for (const auto& ix : def->indexes) Catalogue::MakeIndex(to, *def, ix);
        report.tables.push_back(
            {def->name, CopyRows(from, to, def->Physical(), "rid", RecordColumns(*def))});
    }
    for (const auto& t : SettingTables()) report.*t.count = CopyRows(from, to, t);
    if (HasJournalTable(from)) {
        CreateJournalTable(to);
        report.*JournalTable().count = CopyRows(from, to, JournalTable());
    }
    // The ids were copied as they were: the next new one follows the largest.
    const Dialect& sql = to.Sql();
    if (!sql.server) return;
    for (const char* table : {"_kal_tables", "_kal_indexes", "_kal_properties", "_kal_vars"})
        to.Exec(sql.FollowIds(table, "id"));
    for (const auto& def : catalogue.Tables()) to.Exec(sql.FollowIds(def->Physical(), "rid"));
}

[[noreturn]] void Refuse(const std::string& text) {
    throw host::AutomationError(host::err::InvalidArgument, "hostdb", text);
}

// Makes the target file, empty (an empty file is an empty SQLite database), refusing one
// that exists: from here on the file is this copy's own, to fill or to remove.
void CreateNewFile(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    const int error = errno;
    if (error == EEXIST)
        Refuse("Die Datei '" + file +
               "' existiert bereits; die Kopie überschreibt keine Datei. Geben Sie einen neuen "
               "Dateinamen an.");
    throw host::AutomationError(
        host::err::Storage, "hostdb",
        "Die Datei '" + file + "' kann nicht angelegt werden: " + std::strerror(error));
}

}  // namespace

void CopyDatabase(const std::string& source, const std::string& target, CopyReport& report) {
    const bool server = IsServerUri(target);
    if (!IsServerUri(source) && !std::filesystem::exists(source))
        throw host::AutomationError(host::err::FileNotFound, "hostdb",
                                    "Die Datenbank '" + source + "' existiert nicht");
    Connection from(source, false);
    bool host = false;
    try {
        host = Catalogue::IsHostDatabase(from);
    } catch (const host::AutomationError& e) {
        throw host::AutomationError(e.number(), "hostdb",
                                    "Die Datenbank '" + RedactedUri(source) +
                                        "' kann nicht gelesen werden: " + e.description());
    }
    if (!host)
        throw host::AutomationError(host::err::Storage, "hostdb",
                                    "'" + RedactedUri(source) + "' ist keine Host-Datenbank");
    if (!server) CreateNewFile(target);
    CopyReport copied;
    try {
        Core to(target, Core::Start::NewEmpty, true);
        if (Catalogue::IsHostDatabase(to.Conn()))
            Refuse("Die Datenbank '" + RedactedUri(target) +
                   "' ist bereits eine Host-Datenbank; die Kopie braucht eine leere Datenbank.");
        Transaction reading(from, true);
        Transaction writing(to.Conn(), false);
        CopyAll(from, to.Conn(), copied);
        writing.Commit();
    } catch (...) {
        if (!server) RemoveDatabaseFiles(target);
        throw;
    }
    report = std::move(copied);
}

}  // namespace hostdb
