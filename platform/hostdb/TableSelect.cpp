// Read-only questions about a table's records in the engine's SQL (host::Query): the host
// names in braces become the table's storage names, checked against the catalogue, and the
// values are bound, so that nothing a person types ever becomes part of the statement.
#include "hostdb/Core.h"
#include "hostdb/TableImpl.h"

namespace hostdb {
namespace {

using host::Variant;

// Always throws, so callers can refuse from any branch without a return value; the table name goes
// into the error along with the number and message.
[[noreturn]] void Refuse(std::int32_t number, const std::string& table, const std::string& what) {
    throw host::AutomationError(number, table, what);
}

// The statement with every {name} replaced by what the storage calls it. Braces within a
// quoted text or name are left alone.
std::string StorageSql(const TableDef& def, std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 64);
    // Holds the character that closes the quoted span the scan is in, or 0 outside one. A '['
    // waits for ']', and each of ', " and ` waits for itself.
    char quote = 0;
    bool ended = false;  // a ';' was seen: only blanks may follow
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // This runs before the quote check, so after a ';' any non-blank character is refused, a
        // quote included. For example, "SELECT 1; " passes, while "SELECT 1; SELECT 2" is refused
        // at its second 'S'.
        if (ended && c != ' ' && c != '\t' && c != '\r' && c != '\n')
            Refuse(host::err::InvalidArgument, def.name,
                   "Eine Abfrage besteht aus genau einer Anweisung.");
        // Inside a quoted span every character is copied as it is, braces and ';' included. A
        // doubled quote such as 'it''s' closes the span and opens it again, which gives the same
        // output.
        if (quote) {
            out += c;
            if (c == quote) quote = 0;
            continue;
        }
        // The opening quote character is not skipped here; it reaches the output through the
        // append at the end of the loop.
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == ';') {
            ended = true;
            continue;
        } else if (c == '{') {
            // The name runs to the first '}' after the '{'. If another '{' comes before it, as in
            // "{a{b}", the braces are unbalanced and the statement is refused. A lone '}' outside
            // braces is copied as plain text.
            const size_t end = sql.find('}', i);
            if (end == std::string_view::npos ||
                sql.substr(i + 1, end - i - 1).find('{') != std::string_view::npos)
                Refuse(host::err::SyntaxError, def.name,
                       "Abfrage: eine geschweifte Klammer wird nicht geschlossen.");
            const std::string_view name = sql.substr(i + 1, end - i - 1);
            // "{}" stands for the table itself, as in "SELECT {#record} FROM {} WHERE {Name} = ?".
            // Every other name must be a field of this table, or the statement is refused with
            // ItemNotFound.
            if (name.empty()) {
                out += def.Physical();
            } else if (name == "#record") {
                out += "rid";
            } else if (name == "#oid") {
                out += "oid";
            } else {
                const int field = def.FieldIndex(name);
                if (field < 0)
                    Refuse(
                        host::err::ItemNotFound, def.name,
                        "Die Tabelle " + def.name + " hat kein Feld '" + std::string(name) + "'.");
                out += Column(field);
            }
            // Moves to the '}', so the loop's ++i continues right after it.
            i = end;
            continue;
        }
        out += c;
    }
    return out;
}

class QueryImpl final : public host::Query {
public:
    // Only the first statement is compiled and its tail is ignored; StorageSql has already made
    // sure no second statement follows.
    QueryImpl(sqlite3* db, const std::string& table, const std::string& sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
            Refuse(host::err::SyntaxError, table,
                   std::string("Die Abfrage ist fehlerhaft: ") + sqlite3_errmsg(db));
        stmt_ = raw;
        // sqlite3_prepare_v3 reports success but gives no statement when the text holds only
        // blanks or comments, so that case is refused together with any statement that writes.
        if (!stmt_ || !sqlite3_stmt_readonly(stmt_))
            Refuse(host::err::InvalidArgument, table,
                   "Eine Abfrage liest nur; diese würde die Datenbank ändern.");
        db_ = db;
        table_ = table;
    }
    // Finalizing a null statement does nothing in SQLite.
    ~QueryImpl() override { sqlite3_finalize(stmt_); }
    QueryImpl(const QueryImpl&) = delete;
    QueryImpl& operator=(const QueryImpl&) = delete;

    // Resetting lets the same question run again, even after a partial read. Clearing the bindings
    // means parameters beyond the given values are NULL: with 3 parameters and 2 values, ?3 is
    // NULL, while 3 values for 2 parameters are refused.
    void Start(const std::vector<Variant>& values) override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (static_cast<int>(values.size()) > sqlite3_bind_parameter_count(stmt_))
            Refuse(host::err::InvalidArgument, table_,
                   "Die Abfrage hat weniger Parameter als Werte gegeben sind.");
        // SQLite numbers its parameters from 1.
        for (size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i) + 1, values[i]);
    }

    bool Next() override {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        // The reset comes before the error is raised, so a failing step also leaves the statement
        // ready for another Start.
        sqlite3_reset(stmt_);  // a finished question holds no read lock
        if (rc != SQLITE_DONE) ThrowStorage(db_, "query");
        return false;
    }

    int Columns() const override { return sqlite3_column_count(stmt_); }

    Variant Value(int column) const override {
        // These are the types of the current row's value. A BLOB falls to the default case and
        // comes back as its bytes in text.
        switch (sqlite3_column_type(stmt_, column)) {
            case SQLITE_NULL:
                return Variant(host::Null{});
            case SQLITE_INTEGER:
                return Variant(static_cast<long long>(sqlite3_column_int64(stmt_, column)));
            case SQLITE_FLOAT:
                return Variant(sqlite3_column_double(stmt_, column));
            default:
                return Variant(Text(column));
        }
    }
    std::int64_t Integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const override {
        // The length is read after the text, as SQLite requires, so text holding NUL bytes keeps
        // its full length.
        const auto* text = sqlite3_column_text(stmt_, column);
        if (!text) return {};
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    bool IsNull(int column) const override {
        return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
    }

private:
    // Host types are stored in SQLite's own types: a boolean becomes 0 or 1, a currency its scaled
    // integer, and a date its serial number as a double. Text is bound with SQLITE_TRANSIENT, so
    // SQLite makes its own copy.
    void Bind(int pos, const Variant& v) {
        int rc = SQLITE_OK;
        switch (v.type()) {
            case Variant::Type::Empty:
            case Variant::Type::Null:
                rc = sqlite3_bind_null(stmt_, pos);
                break;
            case Variant::Type::Boolean:
                rc = sqlite3_bind_int64(stmt_, pos, v.ToBool() ? 1 : 0);
                break;
            case Variant::Type::Long:
                rc = sqlite3_bind_int64(stmt_, pos, v.ToLong());
                break;
            case Variant::Type::Double:
                rc = sqlite3_bind_double(stmt_, pos, v.ToDouble());
                break;
            case Variant::Type::Currency:
                rc = sqlite3_bind_int64(stmt_, pos, v.ToCurrency().scaled);
                break;
            case Variant::Type::Date:
                rc = sqlite3_bind_double(stmt_, pos, v.ToDate().serial);
                break;
            case Variant::Type::Text: {
                const std::string& text = *v.AsText();
                rc = sqlite3_bind_text(stmt_, pos, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
                break;
            }
        }
        if (rc != SQLITE_OK) ThrowStorage(db_, "bind");
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::string table_;
};

// The same question on a server. It runs in a transaction (or a savepoint of the host's)
// that the server keeps from writing, and its rows are read at once.
class ServerQuery final : public host::Query {
public:
    // A prepare error from the server is turned into SyntaxError with the server's description. A
    // statement that would write is refused just as on the file.
    ServerQuery(Core& core, const std::string& table, const std::string& sql)
        : core_(core), st_(core.Conn(), sql, true), table_(table) {
        try {
            st_.Prepare();
        } catch (const host::AutomationError& e) {
            Refuse(host::err::SyntaxError, table, "Die Abfrage ist fehlerhaft: " + e.description());
        }
        if (!st_.ReadOnly())
            Refuse(host::err::InvalidArgument, table,
                   "Eine Abfrage liest nur; diese würde die Datenbank ändern.");
    }

    void Start(const std::vector<Variant>& values) override {
        st_.Reset();
        for (size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i) + 1, values[i]);
        Connection& conn = core_.Conn();
        // With a host transaction open (depth above 0), the query runs in a savepoint set
        // read-only. Rolling back and releasing that savepoint afterwards leaves the host's
        // transaction as it was. Without one, the query runs in a read-only transaction of its
        // own.
        const bool inside = core_.Depth() > 0;
        conn.Exec(inside ? "SAVEPOINT kal_query; SET LOCAL transaction_read_only = on"
                         : "BEGIN READ ONLY");
        try {
            has_ = st_.Step();
        } catch (...) {
            // If the first step fails, the savepoint or transaction is undone before the error
            // passes on, so the connection is not left inside it.
            conn.Exec(inside ? "ROLLBACK TO kal_query; RELEASE kal_query" : "ROLLBACK");
            throw;
        }
        conn.Exec(inside ? "ROLLBACK TO kal_query; RELEASE kal_query" : "COMMIT");
        // Start has already stepped to the first row, so the first Next only reports that result.
        first_ = true;
    }

    // Suppose there are two rows. Start steps to row 1; Next gives true; Next steps to row 2 and
    // gives true; Next steps and gives false. After that, has_ stays false and Step is not called
    // again.
    bool Next() override {
        if (first_) {
            first_ = false;
            return has_;
        }
        return has_ && (has_ = st_.Step());
    }

    int Columns() const override { return st_.ColumnCount(); }

    Variant Value(int column) const override {
        switch (st_.ColumnType(column)) {
            case SQLITE_NULL:
                return Variant(host::Null{});
            case SQLITE_INTEGER:
                return Variant(static_cast<long long>(st_.Int(column)));
            case SQLITE_FLOAT:
                return Variant(st_.Real(column));
            default:
                return Variant(st_.Text(column));
        }
    }
    std::int64_t Integer(int column) const override { return st_.Int(column); }
    std::string Text(int column) const override { return st_.Text(column); }
    bool IsNull(int column) const override { return st_.IsNull(column); }

private:
    // These are the same conversions as the file's Bind, so a value is stored alike on both
    // storages.
    void Bind(int pos, const Variant& v) {
        switch (v.type()) {
            case Variant::Type::Empty:
            case Variant::Type::Null:
                st_.BindNull(pos);
                break;
            case Variant::Type::Boolean:
                st_.Bind(pos, static_cast<std::int64_t>(v.ToBool() ? 1 : 0));
                break;
            case Variant::Type::Long:
                st_.Bind(pos, static_cast<std::int64_t>(v.ToLong()));
                break;
            case Variant::Type::Double:
                st_.Bind(pos, v.ToDouble());
                break;
            case Variant::Type::Currency:
                st_.Bind(pos, v.ToCurrency().scaled);
                break;
            case Variant::Type::Date:
                st_.Bind(pos, v.ToDate().serial);
                break;
            case Variant::Type::Text:
                st_.Bind(pos, *v.AsText());
                break;
        }
    }

    Core& core_;
    Statement st_;
    std::string table_;
    // Whether the latest step produced a row.
    bool has_ = false;
    // Whether the row Start stepped to has not yet been handed out by Next.
    bool first_ = false;
};

}  // namespace

host::QueryPtr TableImpl::Select(std::string_view sql) {
    // The catalogue is refreshed before StorageSql, so field names are resolved against its
    // current state. A server connection gets a ServerQuery; otherwise the query runs on the
    // connection's SQLite handle.
    core_.RefreshCatalogue();
    if (core_.Conn().OnServer())
        return std::make_unique<ServerQuery>(core_, def_->name, StorageSql(*def_, sql));
    return std::make_unique<QueryImpl>(core_.Conn().get(), def_->name, StorageSql(*def_, sql));
}

}  // namespace hostdb
