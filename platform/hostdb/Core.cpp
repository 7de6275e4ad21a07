#include "hostdb/Core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/AutomationError.h"
#include "hostdb/Names.h"
#include "hostdb/PgConnection.h"
#include "hostdb/StandardTables.h"
#include "hostdb/TableImpl.h"

namespace hostdb {

namespace {

// SQLite names a database's log and shared-memory files after the path it was opened by,
// so two names of one file by a hard link would give two logs: each program would miss the
// other's changes and a checkpoint could overwrite them, damaging the file. A symbolic link
// is harmless (SQLite follows it to the real file). A file with more than one name is
// therefore refused; the office makes its second name a symbolic link.
const std::string& SingleNamed(const std::string& file) {
    if (IsServerUri(file)) return file;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
        throw host::AutomationError(
            host::err::Storage, "hostdb",
            "Die Datenbank '" + file + "' hat " + std::to_string(st.st_nlink) +
                " Namen (harte Verknüpfung). Zwei Programme könnten sie dann über verschiedene "
                "Namen gleichzeitig ändern und die Datei beschädigen. Entfernen Sie die "
                "zusätzlichen Namen und legen Sie stattdessen eine symbolische Verknüpfung an "
                "(ln -s).");
    return file;
}

}  // namespace

Core::Core(const std::string& file, Start start, bool rights)
    : file_(SingleNamed(file)),
      conn_(file, start != Start::Existing),
      user_(CurrentUserName()),
      checkpointer_(file) {
    if (conn_.OnServer()) {
        conn_.Server()->SetPending(&batch_);
        OpenOnServer(start, rights);
        return;
    }
    const bool create = start != Start::Existing;
    // New files get 16 KiB pages: a SEPA run rewrites every page of the debit list once per
    // exchange file, and larger pages make that fewer, larger writes to the log and
    // shallower trees (of 4 to 64 KiB, 16 KiB ran a 100,000-entry run fastest). Only
    // possible before the first table exists; older files keep their page size.
    if (create) conn_.Exec("PRAGMA page_size=16384");
    conn_.Exec("PRAGMA journal_mode=WAL");
    // A commit is in the log when it returns, safe from a crash of the program; the log
    // reaches the disk at each checkpoint, and at once where the order against the disk
    // matters (MakeDurable). Syncing the log at every commit cost a tenth of a large run.
    conn_.Exec("PRAGMA synchronous=NORMAL");
    conn_.Exec("PRAGMA temp_store=MEMORY");
    // 16 MiB of pages: the work of the host walks tables and indexes in order, and the
    // system's own cache of the file serves what falls out of SQLite's. A SEPA run of 100,000
    // and of 1,000,000 entries and a collection were as fast with 16 MiB as with 64, and each
    // peak 48 MB lower.
    conn_.Exec("PRAGMA cache_size=-16384");
    // Deleted records are overwritten with zeros in every page that stays in use, so no
    // bank data of a deleted record is left among the live records. A page that falls empty
    // goes to the free list as it is, until it is used again: zeroing it would write the
    // whole page once more to the log and to the file. At the end of a SEPA run that is the
    // whole debit list, whose records the archive of the same file keeps anyway.
    conn_.Exec("PRAGMA secure_delete=FAST");
    // No memory-mapped reads: the mapped file would count in the resident memory of a
    // long run, and reads through the page cache are as fast here.
    conn_.Exec("PRAGMA mmap_size=0");
    // The log is copied into the file in the background after each transaction (Checkpointer);
    // the connection itself does so only when the log has grown large all the same.
    conn_.Exec("PRAGMA wal_autocheckpoint=20000");
    const bool writable = access(file.c_str(), W_OK) == 0;
    rights_ = rights && writable;
    if (start == Start::NewEmpty) return;
    if (create) {
        InTransaction(*this, [&] { Catalogue::Initialise(conn_); });
    } else if (!Catalogue::IsHostDatabase(conn_)) {
        throw host::AutomationError(host::err::Storage, "hostdb",
                                    "'" + file + "' ist keine Host-Datenbank");
    }
    catalogue_.Load(conn_);
    // A database made by an earlier version gets the standard fields and indexes added
    // since, once, by the first program that opens it for writing.
    if (!create && writable && !StandardTablesCurrent(catalogue_))
        InTransaction(*this, [&] { UpgradeStandardTables(*this); });
}

// A database on a server exists before the host opens it (the server's administrator
// makes it); "create" makes the host's catalogue and standard tables in it, which must not
// be there yet. Rights are what the server grants the login: the host asks for none more.
void Core::OpenOnServer(Start start, bool rights) {
    const bool create = start != Start::Existing;
    const bool isHost = Catalogue::IsHostDatabase(conn_);
    if (create && isHost)
        throw host::AutomationError(
            host::err::InvalidArgument, "hostdb",
            "Die Datenbank '" + RedactedUri(file_) + "' enthält bereits eine Host-Datenbank");
    rights_ = rights;
    if (start == Start::NewEmpty) return;  // the copy makes the catalogue itself
    if (create) {
        // One transaction: a failure leaves the server's database as empty as it was.
        InTransaction(*this, [&] {
            Catalogue::Initialise(conn_);
            catalogue_.Load(conn_);
            CreateStandardTables(*this);
        });
    } else if (!isHost) {
        throw host::AutomationError(host::err::Storage, "hostdb",
                                    "'" + RedactedUri(file_) + "' ist keine Host-Datenbank");
    }
    catalogue_.Load(conn_);
    rights_ = rights;
    if (!create && !StandardTablesCurrent(catalogue_))
        InTransaction(*this, [&] { UpgradeStandardTables(*this); });
}

Core::~Core() {
    tables_.clear();
    if (depth_ > 0) conn_.RollbackIfOpen();
    if (conn_.OnServer()) conn_.Server()->SetPending(nullptr);
}

std::shared_ptr<TableImpl> Core::Table(std::string_view name) {
    auto def = catalogue_.Find(name);
    if (!def)
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Unbekannte Tabelle '" + std::string(name) + "'");
    return Table(def);
}

std::shared_ptr<TableImpl> Core::Table(const std::shared_ptr<TableDef>& def) {
    auto& slot = tables_[def->id];
    if (!slot) slot = std::make_shared<TableImpl>(*this, def);
    return slot;
}

void Core::SettlePositions(bool mayFail) {
    for (auto& [id, table] : tables_) {
        if (mayFail)
            table->Settle();
        else
            table->SettleOrForget();
    }
}

// The outermost transaction takes the write lock at once (BEGIN IMMEDIATE), waiting for
// another writer as long as the busy timeout allows: a transaction that began as a reader
// could not wait for the lock later and would fail in the middle of its work. Inner levels
// are savepoints.
void Core::Begin() {
    SettlePositions(true);
    if (depth_ == 0) {
        ++snapshot_;
        conn_.Exec(conn_.Sql().beginWrite);
        conn_.SetTransactionOpen(true);
    } else {
        conn_.Exec("SAVEPOINT kal" + std::to_string(depth_));
    }
    ++depth_;
}

// A failing outermost commit (disk full, file gone read-only) undoes the whole
// transaction before it raises its error: afterwards nothing of it is in the file and no
// transaction is open.
void Core::Commit() {
    if (depth_ == 0)
        throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                    "Keine offene Transaktion");
    SettlePositions(true);
    if (depth_ > 1) {
        --depth_;
        conn_.Exec("RELEASE kal" + std::to_string(depth_));
        return;
    }
    // Raises for a transaction SQLite has rolled back on its own, before COMMIT could
    // report success for the writes made after it.
    // The writes held back go first (Connection::Exec), and their failure fails the commit.
    try {
        conn_.Exec("COMMIT");
    } catch (...) {
        depth_ = 0;
        ++snapshot_;
        EndBatch();
        conn_.RollbackIfOpen();
        conn_.SetTransactionOpen(false);
        catalogue_.Load(conn_);
        FollowCatalogue();
        throw;
    }
    EndBatch();
    conn_.SetTransactionOpen(false);
    depth_ = 0;
    if (!conn_.OnServer()) checkpointer_.Poke();
}

void Core::Rollback() {
    if (depth_ == 0)
        throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                    "Keine offene Transaktion");
    // Writes held back since the savepoint (every savepoint sends those before it) are
    // undone by not being sent.
    batch_.Discard();
    SettlePositions(false);  // nothing may keep the rollback from happening
    --depth_;
    ++snapshot_;  // records read before may hold values that were just undone
    if (depth_ == 0) {
        EndBatch();
        conn_.RollbackIfOpen();
        conn_.SetTransactionOpen(false);
    } else {
        // A savepoint SQLite has already undone with the whole transaction needs nothing
        // more; the outermost Commit reports the loss.
        const std::string sp = "kal" + std::to_string(depth_);
        if (!conn_.Lost()) conn_.Exec("ROLLBACK TO " + sp + "; RELEASE " + sp);
    }
    catalogue_.Load(conn_);  // a schema change may have been undone
    FollowCatalogue();
}

void Core::RefreshCatalogue() {
    if (depth_ > 0 || Catalogue::ReadSchemaVersion(conn_) == catalogue_.SchemaVersion()) return;
    catalogue_.Load(conn_);
    FollowCatalogue();
}

void Core::FollowCatalogue() {
    for (auto& [id, table] : tables_) table->SchemaChanged();
}

bool Core::TryLockRuns() {
    if (!conn_.OnServer()) return true;
    auto& st = conn_.Cached("SELECT pg_try_advisory_lock(?, ?)");
    st.Bind(1, static_cast<std::int64_t>(kLockSpace)).Bind(2, static_cast<std::int64_t>(kRunLock));
    const bool taken = st.Step() && st.Int(0) != 0;
    st.Reset();
    return taken;
}

void Core::UnlockRuns() noexcept {
    if (!conn_.OnServer()) return;
    try {
        auto& st = conn_.Cached("SELECT pg_advisory_unlock(?, ?)");
        st.Bind(1, static_cast<std::int64_t>(kLockSpace))
            .Bind(2, static_cast<std::int64_t>(kRunLock))
            .Run();
    } catch (...) {
        // The lock ends with the connection all the same.
    }
}

void Core::RequireRights() const {
    if (!rights_)
        throw host::AutomationError(host::err::NoRights, "hostdb",
                                    "Für diese Änderung sind Datenbankrechte erforderlich");
}

std::optional<std::string> Core::Company(std::string_view key) {
    auto& st =
        conn_.Cached(conn_.OnServer() ? "SELECT value FROM _kal_company WHERE lower(key) = lower(?)"
                                      : "SELECT value FROM _kal_company WHERE key = ?");
    st.Bind(1, key);
    std::optional<std::string> v;
    if (st.Step()) v = st.Text(0);
    st.Reset();
    return v;
}

void Core::SetCompany(std::string_view key, std::string_view value) {
    if (conn_.OnServer()) {
        // The key keeps the spelling it was first set with, as under SQLite's NOCASE key.
        auto& update =
            conn_.Cached("UPDATE _kal_company SET value = ? WHERE lower(key) = lower(?)");
        update.Bind(1, value).Bind(2, key).Run();
        if (conn_.Changes() == 0)
            conn_.Cached("INSERT INTO _kal_company(key, value) VALUES(?, ?)")
                .Bind(1, key)
                .Bind(2, value)
                .Run();
        return;
    }
    conn_
        .Cached(
            "INSERT INTO _kal_company(key, value) VALUES(?, ?) "
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .Bind(1, key)
        .Bind(2, value)
        .Run();
}

// With the log synchronised only at checkpoints, the last commits may live in the page
// cache alone. Syncing the log file makes them durable: a commit that a checkpoint already
// copied into the database file was synchronised there by that checkpoint, before any
// writer may start the log anew. Without a log file every commit is in the database file.
void Core::MakeDurable() {
    if (conn_.OnServer()) return;  // the server's commit is on its disk when it returns
    std::string path = file_ + "-wal";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        path = file_;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!ok)
        throw host::AutomationError(
            host::err::Storage, "hostdb",
            "'" + path + "' kann nicht auf die Platte geschrieben werden: " + std::strerror(error));
}

// The journal lives in a table of its own, made on its first write; a file that never had
// one simply has no entry.
bool HasJournalTable(Connection& conn) {
    auto& probe = conn.Cached(conn.Sql().tableExists);
    probe.Bind(1, std::string_view("_kal_journal"));
    const bool exists = probe.Step();
    probe.Reset();
    return exists;
}

void CreateJournalTable(Connection& conn) {
    conn.Exec(
        "CREATE TABLE IF NOT EXISTS _kal_journal(name TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

void RemoveDatabaseFiles(const std::string& file) noexcept {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix, ec);
}

std::string Core::Journal(std::string_view name) {
    if (!HasJournalTable(conn_)) return {};
    Statement st(conn_, "SELECT value FROM _kal_journal WHERE name = ?");
    st.Bind(1, name);
    std::string value;
    if (st.Step()) value = st.Text(0);
    return value;
}

void Core::SetJournal(std::string_view name, std::string_view value) {
    CreateJournalTable(conn_);
    if (value.empty()) {
        Statement(conn_, "DELETE FROM _kal_journal WHERE name = ?").Bind(1, name).Run();
        return;
    }
    Statement(conn_,
              "INSERT INTO _kal_journal(name, value) VALUES(?, ?) "
              "ON CONFLICT(name) DO UPDATE SET value = excluded.value")
        .Bind(1, name)
        .Bind(2, value)
        .Run();
}

}  // namespace hostdb
