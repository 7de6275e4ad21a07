#include "hostdb/Sql.h"

#include <charconv>

#include "host/AutomationError.h"
#include "hostdb/Fold.h"
#include "hostdb/PgConnection.h"

namespace hostdb {

namespace {

// Whether the host believes a transaction open that SQLite has ended; remembered.
bool LostNow(sqlite3* db, TransactionState* txn) {
    if (txn && txn->open && !txn->lost && sqlite3_get_autocommit(db)) txn->lost = true;
    return txn && txn->lost;
}

[[noreturn]] void ThrowLost() {
    throw host::AutomationError(
        host::err::Storage, "hostdb",
        "Die Datenbank hat die laufende Änderung nach einem Fehler zurückgenommen; nichts von "
        "ihr wurde gespeichert");
}

// What a person reads for the storage's answer: the cause, in German, by SQLite's primary
// result code. A file that is no database is not a question of access rights.
struct StorageCause {
    int code;
    const char* text;
};
constexpr StorageCause kCauses[] = {
    {SQLITE_NOTADB, "Die Datei ist keine Datenbank"},
    {SQLITE_CORRUPT, "Die Datenbankdatei ist beschädigt"},
    {SQLITE_READONLY, "Die Datenbankdatei ist schreibgeschützt"},
    {SQLITE_PERM, "Die Datenbankdatei hat den Zugriff abgelehnt"},
    {SQLITE_CANTOPEN, "Die Datenbankdatei kann nicht geöffnet werden"},
    {SQLITE_FULL, "Der Datenträger ist voll"},
    {SQLITE_IOERR, "Die Datenbankdatei kann nicht gelesen oder geschrieben werden"},
    {SQLITE_BUSY, "Die Datenbank wird gerade von einem anderen Programm geändert"},
    {SQLITE_LOCKED, "Die Datenbank wird gerade von einem anderen Programm geändert"},
    {SQLITE_CONSTRAINT, "Die Datenbank hat die Änderung abgelehnt"},
};

std::string CauseOf(int code) {
    for (const auto& c : kCauses)
        if (c.code == (code & 0xFF)) return c.text;
    return "Die Datenbankdatei meldet einen Fehler";
}

}  // namespace

void ThrowStorage(sqlite3* db, std::string_view what) {
    std::string msg =
        CauseOf(db ? sqlite3_errcode(db) : SQLITE_ERROR) + " (" + std::string(what) + ")";
    if (db) msg += ": " + std::string(sqlite3_errmsg(db));
    throw host::AutomationError(host::err::Storage, "hostdb", msg);
}

std::string Quote(std::string_view identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

Statement::Statement() = default;

Statement::Statement(Connection& conn, std::string_view sql, bool persistent)
    : db_(conn.db_), txn_(conn.txn_.get()) {
    if (conn.pg_) {
        pg_ = std::make_unique<PgStatement>(*conn.pg_, sql, persistent);
        return;
    }
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                           persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_,
                           nullptr) != SQLITE_OK)
        ThrowStorage(db_, "prepare");
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(other.stmt_),
      pg_(std::move(other.pg_)),
      refs_(other.refs_),
      txn_(other.txn_) {
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        pg_ = std::move(other.pg_);
        refs_ = other.refs_;
        txn_ = other.txn_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement& Statement::Bind(int pos, std::int64_t v) {
    if (pg_) {
        pg_->Bind(pos, NumberText(v));
    } else if (sqlite3_bind_int64(stmt_, pos, v) != SQLITE_OK) {
        ThrowStorage(db_, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int pos, double v) {
    if (pg_) {
        pg_->Bind(pos, NumberText(v));
    } else if (sqlite3_bind_double(stmt_, pos, v) != SQLITE_OK) {
        ThrowStorage(db_, "bind");
    }
    return *this;
}

void Statement::BindText(int pos, std::string_view v, bool copy) {
    if (pg_) {
        pg_->Bind(pos, std::string(v));
        return;
    }
    // An empty view may carry no pointer; SQLite would store NULL for it.
    const char* p = v.data() ? v.data() : "";
    if (sqlite3_bind_text(stmt_, pos, p, static_cast<int>(v.size()),
                          copy ? SQLITE_TRANSIENT : SQLITE_STATIC) != SQLITE_OK)
        ThrowStorage(db_, "bind");
    if (!copy) refs_ = true;
}

Statement& Statement::Bind(int pos, std::string_view v) {
    BindText(pos, v, true);
    return *this;
}

Statement& Statement::BindRef(int pos, std::string_view v) {
    BindText(pos, v, false);
    return *this;
}

Statement& Statement::BindNull(int pos) {
    if (pg_) {
        pg_->BindNull(pos);
    } else if (sqlite3_bind_null(stmt_, pos) != SQLITE_OK) {
        ThrowStorage(db_, "bind");
    }
    return *this;
}

void Statement::CheckTransaction() {
    // On the server a statement of an aborted transaction fails by itself; one whose batch
    // of writes failed (MarkLost) is refused here.
    if (pg_) {
        if (txn_ && txn_->lost && !pg_->ReadOnly()) ThrowLost();
        return;
    }
    if (txn_ && txn_->open && !sqlite3_stmt_readonly(stmt_) && LostNow(db_, txn_)) ThrowLost();
}

bool Statement::Step() {
    if (pg_) {
        pg_->SendPending();
        CheckTransaction();
        return pg_->Step();
    }
    CheckTransaction();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_);
    LostNow(db_, txn_);
    ThrowStorage(db_, "step");
}

void Statement::Run() {
    while (Step()) {
    }
    Reset();
}

void Statement::Reset() {
    if (pg_) {
        pg_->Reset();
        return;
    }
    sqlite3_reset(stmt_);
    // Texts bound by reference must not outlive the run; copied values are kept (every
    // use binds all its parameters again), so their storage serves the next run.
    if (refs_) {
        sqlite3_clear_bindings(stmt_);
        refs_ = false;
    }
}

bool Statement::ReadOnly() const {
    return pg_ ? pg_->ReadOnly() : sqlite3_stmt_readonly(stmt_) != 0;
}

void Statement::StreamRows() {
    if (pg_) pg_->StreamRows();
}

void Statement::Prepare() {
    if (pg_) pg_->Prepare();  // SQLite prepared it when it was made
}

int Statement::ColumnType(int col) const {
    return pg_ ? pg_->ColumnType(col) : sqlite3_column_type(stmt_, col);
}

int Statement::ColumnCount() const {
    return pg_ ? pg_->ColumnCount() : sqlite3_column_count(stmt_);
}

std::int64_t Statement::Int(int col) const {
    return pg_ ? pg_->Int(col) : sqlite3_column_int64(stmt_, col);
}

double Statement::Real(int col) const {
    return pg_ ? pg_->Real(col) : sqlite3_column_double(stmt_, col);
}

std::string_view Statement::TextView(int col) const {
    if (pg_) return pg_->TextView(col);
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    return {p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))};
}

Connection::Connection(const std::string& file, bool create) {
    if (IsServerUri(file)) {
        pg_ = std::make_unique<PgConnection>(file);
        dialect_ = &kServerDialect;
        return;
    }
    dialect_ = &kSqliteDialect;
    // The allocator's statistics cost a global mutex on every allocation; nothing here
    // reads them. Only possible before SQLite is first used in the process.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        throw host::AutomationError(
            host::err::FileNotFound, "hostdb",
            "Die Datenbank '" + file + "' kann nicht geöffnet werden: " + msg);
    }
    // Another program writing the same file (a payment run's file, an import) holds the
    // lock for as long as one transaction takes; a writer here waits for it rather than fail.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    RegisterFold(db_);
}

void Connection::SetTransactionOpen(bool open) {
    txn_->open = open;
    txn_->lost = false;
}

// The server ends a transaction on its own only with the connection; an error inside one
// leaves it aborted (every statement fails) until the host rolls back.
bool Connection::Lost() {
    if (pg_) {
        if (txn_->open && !txn_->lost &&
            (pg_->Status() == PQTRANS_IDLE || pg_->Status() == PQTRANS_UNKNOWN))
            txn_->lost = true;
        return txn_->lost;
    }
    return LostNow(db_, txn_.get());
}

std::int64_t Connection::LastInsertRowid() const {
    return pg_ ? pg_->lastId : sqlite3_last_insert_rowid(db_);
}

int Connection::Changes() const {
    return pg_ ? static_cast<int>(pg_->changes) : sqlite3_changes(db_);
}

void Connection::RollbackIfOpen() noexcept {
    if (pg_) {
        pg_->DiscardPending();
        const auto status = pg_->Status();
        if (status == PQTRANS_INTRANS || status == PQTRANS_INERROR)
            PQclear(PQexec(pg_->get(), "ROLLBACK"));
        return;
    }
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Connection::~Connection() {
    cache_.clear();
    if (db_) sqlite3_close(db_);
}

void Connection::Exec(std::string_view sql) {
    if (pg_) {
        pg_->SendPending();
        if (txn_->open && Lost()) ThrowLost();
        pg_->Exec(sql);
        return;
    }
    // Whatever the host runs here inside its transaction writes, or would open a new one.
    if (txn_->open && LostNow(db_, txn_.get())) ThrowLost();
    char* err = nullptr;
    std::string s(sql);
    if (sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "exec";
        sqlite3_free(err);
        LostNow(db_, txn_.get());
        throw host::AutomationError(host::err::Storage, "hostdb",
                                    CauseOf(sqlite3_errcode(db_)) + ": " + msg);
    }
}

Statement& Connection::Cached(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end())
        it = cache_.emplace(sql, std::make_unique<Statement>(*this, sql, true)).first;
    it->second->Reset();
    return *it->second;
}

}  // namespace hostdb
