// Thin RAII layer over the two engines a host database lives in: an SQLite file (embedded,
// the default) or a database on a PostgreSQL server (PgConnection.h). A connection,
// prepared statements with bound values, and errors turned into host::AutomationError
// (err::Storage). The host's SQL is written once, with '?' placeholders; where the engines
// speak differently it asks the connection's dialect (Dialect.h). SQLite is served inline,
// the server through PgStatement.
#pragma once

#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "hostdb/Dialect.h"

namespace hostdb {

class Connection;
class PgConnection;
class PgStatement;

// Writes held back on a server connection and sent later, many rows per statement
// (WriteBatch.h). The connection sends them before any other statement runs, so that
// everything it reads or writes meets them in the order they were made
// (PgConnection::SendPending).
class PendingWrites {
public:
    virtual bool Empty() const = 0;
    // Sends what is held; raises err::Storage when the server refuses it, and then holds
    // nothing more.
    virtual void Send() = 0;
    // Drops what is held: the transaction it belongs to is being rolled back.
    virtual void Discard() noexcept = 0;

protected:
    ~PendingWrites() = default;
};

// Whether the host has a transaction open on a connection, and whether SQLite ended it on
// its own: after an I/O error, a full disk or a lock time-out SQLite may roll back the
// whole transaction and go on in autocommit mode. A write after that would be committed at
// once, outside the unit of work it belongs to, so every write of the unit fails instead,
// until the host ends the transaction.
//
// On the server an error inside a transaction aborts it: every later statement fails until
// the host rolls back (to a savepoint, or the whole), and a COMMIT of it raises.
//
// A batch of held-back writes that the server could not take in full (a record gone) marks
// the transaction lost as well: the server has not aborted it, but the host must not commit.
struct TransactionState {
    bool open = false;  // the host's transaction, as far as the host knows
    bool lost = false;  // SQLite rolled it back, or a batch of writes failed
};

class Statement {
public:
    Statement();
    // A statement of its own (prepared anew each time it is made); Connection::Cached keeps
    // one for the connection's life.
    Statement(Connection& conn, std::string_view sql, bool persistent = false);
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

    // Whether the statement only reads (on a server: it begins with SELECT or WITH; a
    // question is run where the server refuses writes as well).
    bool ReadOnly() const;
    // Makes the engine check the statement now; it raises for one the engine cannot take.
    void Prepare();
    // For a read over a whole table: a server hands the rows over in batches instead of
    // all at once (SQLite reads row by row anyway).
    void StreamRows();

    // True while a row is available; false when the statement is done.
    bool Step();
    // Runs to completion (for statements that return no rows).
    void Run();
    void Reset();

    // SQLite's type codes (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_NULL) for both.
    int ColumnType(int col) const;
    int ColumnCount() const;
    bool IsNull(int col) const { return ColumnType(col) == SQLITE_NULL; }
    std::int64_t Int(int col) const;
    double Real(int col) const;
    std::string Text(int col) const { return std::string(TextView(col)); }
    // Valid until the statement steps, is reset or its row changes.
    std::string_view TextView(int col) const;

private:
    // Raises err::Storage when the host's transaction was rolled back by SQLite and this
    // statement would write.
    void CheckTransaction();

    void BindText(int pos, std::string_view v, bool copy);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::unique_ptr<PgStatement> pg_;  // on a server instead of stmt_
    bool refs_ = false;                // a text is bound by reference
    TransactionState* txn_ = nullptr;  // of the connection, when it is a Connection's
};

// How long a statement waits for another connection's write lock before it fails.
inline constexpr int kBusyTimeoutMs = 120000;

class Connection {
public:
    // `target`: a file (SQLite; made when `create`) or a server address (IsServerUri), whose
    // database must exist.
    explicit Connection(const std::string& target, bool create);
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
    // The id the last insert gave its row; on a server the insert must say which column
    // holds it (Dialect::ReturningId).
    std::int64_t LastInsertRowid() const;
    // Set by the host around its outermost transaction; Lost() tells whether SQLite ended
    // it on its own meanwhile (TransactionState).
    void SetTransactionOpen(bool open);
    bool Lost();
    // The open transaction must not be committed: its writes reached the database only in
    // part. Every later write and the commit raise; a rollback ends it.
    void MarkLost() { txn_->lost = txn_->open; }
    int Changes() const;
    const Dialect& Sql() const { return *dialect_; }
    bool OnServer() const { return pg_ != nullptr; }
    // The SQLite handle; null on a server.
    sqlite3* get() const { return db_; }
    PgConnection* Server() const { return pg_.get(); }

private:
    friend class Statement;
    sqlite3* db_ = nullptr;
    std::unique_ptr<PgConnection> pg_;
    const Dialect* dialect_ = nullptr;
    std::unique_ptr<TransactionState> txn_ = std::make_unique<TransactionState>();
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

[[noreturn]] void ThrowStorage(sqlite3* db, std::string_view what);

// A number as text that the server reads back as the same number.
template <typename N>
std::string NumberText(N v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

// An identifier quoted for SQLite; only used for names this library generates itself.
std::string Quote(std::string_view identifier);

}  // namespace hostdb
