// The host on a PostgreSQL server: one libpq connection and statements over it, in the
// shape Statement and Connection (Sql.h) hand on to the rest of the host. The host's SQL
// keeps SQLite's '?' placeholders; they become $1, $2, ... here. Values travel as text in
// both directions; numbers are written so that they read back exactly.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostdb {

class PendingWrites;

// True for an argument that names a server database rather than a file.
bool IsServerUri(std::string_view target);
// The database as it may be shown or logged: a password in a server address is replaced
// by "***"; a file name stays as it is.
std::string RedactedUri(std::string_view uri);

class PgConnection {
public:
    explicit PgConnection(const std::string& uri);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs SQL without values, several statements at once if need be.
    void Exec(std::string_view sql);
    // A name for a statement prepared on the server for the life of the connection.
    std::string NextName() { return "k" + std::to_string(++prepared_); }

    PGconn* get() const { return conn_; }
    PGTransactionStatusType Status() const { return PQtransactionStatus(conn_); }
    // The database's name on the server.
    std::string Database() const { return PQdb(conn_); }

    // The writes held back for this connection (WriteBatch); null: none. Everything that
    // uses the connection sends them first (SendPending), and a rollback drops them.
    void SetPending(PendingWrites* pending) { pending_ = pending; }
    // Raises their failure.
    void SendPending();
    void DiscardPending() noexcept;

    // Rows changed and id returned by the last statement that changed rows.
    std::int64_t changes = 0;
    std::int64_t lastId = 0;

private:
    PGconn* conn_ = nullptr;
    std::uint64_t prepared_ = 0;
    PendingWrites* pending_ = nullptr;
};

// Raises err::Storage for a failed result (which it frees), with the server's cause.
void CheckResult(PGconn* conn, PGresult* result, std::string_view what);

class PgStatement {
public:
    // `persistent`: prepared once on the server and run by name; otherwise sent with its
    // values each time (one round trip, nothing left on the server).
    PgStatement(PgConnection& conn, std::string_view sql, bool persistent);
    ~PgStatement();
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void Bind(int pos, std::string text);
    void BindNull(int pos);
    void ClearBindings();
    // The writes the connection holds back go first (PgConnection::SendPending).
    void SendPending() { conn_.SendPending(); }
    // Prepares a persistent statement now rather than at its first run: a statement the
    // server cannot take fails here.
    void Prepare();
    // Reads the rows through a cursor on the server, a batch at a time, instead of all of
    // them into memory at once: for reads over a whole table.
    void StreamRows() { streamed_ = true; }
    // Runs the statement at the first call after a reset; true while a row is available.
    bool Step();
    void Reset();
    bool ReadOnly() const { return readOnly_; }

    // SQLite's type codes (SQLITE_INTEGER ...), from the column's type on the server.
    int ColumnType(int col) const;
    int ColumnCount() const;
    bool IsNull(int col) const { return PQgetisnull(result_, row_, col) != 0; }
    std::int64_t Int(int col) const;
    double Real(int col) const;
    std::string_view TextView(int col) const {
        return {PQgetvalue(result_, row_, col),
                static_cast<size_t>(PQgetlength(result_, row_, col))};
    }

private:
    void Execute();
    void Run();    // the statement itself, in whatever transaction is open
    void Open();   // the cursor of a streamed read
    void Fetch();  // its next batch
    void Close() noexcept;

    PgConnection& conn_;
    std::string sql_;   // with $n
    std::string name_;  // of the prepared statement; empty: unnamed
    bool prepared_ = false;
    bool readOnly_ = false;
    bool returnsId_ = false;
    int params_ = 0;
    std::vector<std::string> values_;
    std::vector<char> null_;
    PGresult* result_ = nullptr;
    int row_ = -1;
    int rows_ = 0;
    bool streamed_ = false;
    std::string cursor_;  // the open cursor's name; empty: none
    bool exhausted_ = false;
};

// Appends one element to the inside of an array literal (what goes between its braces):
// quoted, with quote and backslash escaped; nullopt as NULL.
void AppendArrayElement(std::string& literal, std::optional<std::string_view> value);

// '?' placeholders to $1, $2, ... outside quoted texts and names; `count` gets their number.
std::string NumberedPlaceholders(std::string_view sql, int& count);

}  // namespace hostdb
