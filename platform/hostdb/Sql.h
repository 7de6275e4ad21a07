// Thin RAII layer over the SQLite C interface: a connection, prepared statements with
// bound values, and errors turned into host::AutomationError (err::Storage).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace hostdb {

// Whether the host has a transaction open on a connection, and whether SQLite ended it on
// its own: after an I/O error, a full disk or a lock time-out SQLite may roll back the
// whole transaction and go on in autocommit mode. A write after that would be committed at
// once, outside the unit of work it belongs to, so every write of the unit fails instead,
// until the host ends the transaction.
struct TransactionState {
    bool open = false;  // the host's transaction, as far as the host knows
    bool lost = false;  // SQLite rolled it back
};

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    // Binding positions count from 1, as in SQLite.
    Statement& Bind(int pos, std::int64_t v);
    Statement& Bind(int pos, double v);
    Statement& Bind(int pos, std::string_view v);
    // Binds the text without copying it: it must stay unchanged until the statement has run.
    Statement& BindRef(int pos, std::string_view v);
    Statement& BindNull(int pos);

    // True while a row is available; false when the statement is done.
    bool Step();
    // Runs to completion (for statements that return no rows).
    void Run();
    void Reset();

    int ColumnType(int col) const { return sqlite3_column_type(stmt_, col); }
    bool IsNull(int col) const { return ColumnType(col) == SQLITE_NULL; }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    double Real(int col) const { return sqlite3_column_double(stmt_, col); }
    std::string Text(int col) const;
    // Valid until the statement steps, is reset or its row changes.
    std::string_view TextView(int col) const;

    sqlite3_stmt* get() const { return stmt_; }

private:
    // Raises err::Storage when the host's transaction was rolled back by SQLite and this
    // statement would write.
    void CheckTransaction();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool refs_ = false;                // a text is bound by reference
    TransactionState* txn_ = nullptr;  // of the connection, when it is a Connection's
};

// How long a statement waits for another connection's write lock before it fails.
inline constexpr int kBusyTimeoutMs = 120000;

class Connection {
public:
    explicit Connection(const std::string& file, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(std::string_view sql);
    // Ends an open transaction without its changes; quiet when none is open or the
    // rollback itself fails (SQLite has then ended the transaction already).
    void RollbackIfOpen() noexcept;
    // A prepared statement kept for the life of the connection (callers may keep the
    // reference), reset before it is handed out. SQL given here is built by this library from
    // catalogue positions, never from names or values.
    Statement& Cached(const std::string& sql);
    std::int64_t LastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
    // Set by the host around its outermost transaction; Lost() tells whether SQLite ended
    // it on its own meanwhile (TransactionState).
    void SetTransactionOpen(bool open);
    bool Lost();
    int Changes() const { return sqlite3_changes(db_); }
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<TransactionState> txn_ = std::make_unique<TransactionState>();
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

[[noreturn]] void ThrowStorage(sqlite3* db, std::string_view what);

// An identifier quoted for SQLite; only used for names this library generates itself.
std::string Quote(std::string_view identifier);

}  // namespace hostdb
