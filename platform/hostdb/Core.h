// What every object of one open host database shares: the connection with its
// statement cache, the cached catalogue, the rights the database was opened with, and the
// one table object per host table.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "hostdb/Catalogue.h"
#include "hostdb/Checkpointer.h"
#include "hostdb/Sql.h"
#include "hostdb/WriteBatch.h"

namespace hostdb {

class TableImpl;

class Core {
public:
    // What is opened: a host database (Existing); a new, empty one that gets the host's
    // catalogue here (NewHost); a new, empty one that the caller fills, catalogue and all,
    // in a transaction of its own (NewEmpty, for CopyDatabase: nothing is made or loaded).
    enum class Start { Existing, NewHost, NewEmpty };

    Core(const std::string& file, bool create, bool rights)
        : Core(file, create ? Start::NewHost : Start::Existing, rights) {}
    Core(const std::string& file, Start start, bool rights);
    ~Core();

    Connection& Conn() { return conn_; }
    const Connection& Conn() const { return conn_; }
    Catalogue& Cat() { return catalogue_; }
    bool Rights() const { return rights_; }
    const std::string& File() const { return file_; }
    const std::string& User() const { return user_; }

    // The one table object of a host table; err::ItemNotFound for an unknown name.
    std::shared_ptr<TableImpl> Table(std::string_view name);
    std::shared_ptr<TableImpl> Table(const std::shared_ptr<TableDef>& def);

    // Nested transactions as savepoints: only the outermost Commit reaches the file. Each
    // of the three first carries out the GoTop calls that tables put off (TableImpl::GoTop),
    // so that none outlives the transaction it was made in.
    void Begin();
    void Commit();
    void Rollback();
    // Flushes the log, and with it every commit so far, to disk (host::Database::MakeDurable).
    void MakeDurable();
    int Depth() const { return depth_; }
    // Until the open transaction ends, a server holds writes back and sends them in
    // batches (WriteBatch.h); a file writes at once. Batch() is the batch while it lasts.
    void BatchWrites() { batching_ = conn_.OnServer() && depth_ > 0; }
    WriteBatch* Batch() { return batching_ ? &batch_ : nullptr; }
    void SendWritesAhead() {
        if (batching_) batch_.SendAhead();
    }
    // Names the view of the file this connection reads: 0 outside a transaction, where
    // another connection may change the file between two statements; inside one, a number
    // that stays the same until the transaction ends or a rollback undoes changes. A record
    // read under a non-zero number is still what is stored while the number is unchanged
    // and no write of this connection touched it.
    std::uint64_t ReadSnapshot() const { return depth_ > 0 ? snapshot_ : 0; }

    // Brings every open table object in line with the catalogue after its fields changed.
    void FollowCatalogue();
    // Outside a transaction: loads the catalogue again when another program changed the
    // file's tables or fields since it was loaded.
    void RefreshCatalogue();

    // The run lock of a database on a server: an advisory lock of this connection's session,
    // which the server releases when the connection ends. A file has none (true).
    bool TryLockRuns();
    void UnlockRuns() noexcept;

    // err::NoRights unless the database was opened with database rights.
    void RequireRights() const;

    // The host's company data (the initiator of payments); nullopt when never set.
    std::optional<std::string> Company(std::string_view key);
    void SetCompany(std::string_view key, std::string_view value);

    // The journal of interrupted work (host::Database::ReadJournal).
    std::string Journal(std::string_view name);
    void SetJournal(std::string_view name, std::string_view value);

private:
    void OpenOnServer(Start start, bool rights);
    // Settles every table's put-off GoTop; with `mayFail` false a table that cannot is left
    // without a current record instead of throwing.
    void SettlePositions(bool mayFail);
    void EndBatch() noexcept {
        batching_ = false;
        batch_.End();
    }

    std::string file_;
    Connection conn_;
    Catalogue catalogue_;
    bool rights_ = false;
    std::string user_;
    // Declared after conn_: it closes its own connection first, so that the program's
    // connection is the last one and leaves the file without a log behind it.
    Checkpointer checkpointer_;
    WriteBatch batch_{conn_};
    bool batching_ = false;
    int depth_ = 0;
    std::uint64_t snapshot_ = 0;
    std::unordered_map<std::int64_t, std::shared_ptr<TableImpl>> tables_;
};

// The journal's table: whether the database has one (it is made on the journal's first
// write), and making it.
bool HasJournalTable(Connection& conn);
void CreateJournalTable(Connection& conn);

// Removes a database file with its log and shared-memory files, quietly; for a file this
// program has just made and failed to fill.
void RemoveDatabaseFiles(const std::string& file) noexcept;

// Runs a piece of work inside Begin/Commit; rolls back when it throws.
template <typename F>
void InTransaction(Core& core, F&& work) {
    core.Begin();
    try {
        work();
    } catch (...) {
        core.Rollback();
        throw;
    }
    core.Commit();
}

}  // namespace hostdb
