// A database transaction as a scope: begun when the guard is made, committed only by Commit(),
// rolled back when the guard ends without one (an error raised, an early return). Every writer
// of the add-on groups its writes through one, so that no way out of a procedure leaves a
// transaction open or commits half of its work.
#pragma once

#include "host/Host.h"

namespace host {

class Transaction {
public:
    explicit Transaction(Database& db) : db_(&db) { db.BeginTransaction(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() { Rollback(); }

    // Raises the host's error when the commit fails; the transaction is undone then as well
    // (Database::CommitTransaction), so the guard is closed either way.
    void Commit() {
        Database* db = db_;
        db_ = nullptr;
        if (db) db->CommitTransaction();
    }
    // Undoes the writes; never raises (a failed rollback leaves the host to undo them when the
    // connection ends).
    void Rollback() noexcept {
        Database* db = db_;
        db_ = nullptr;
        if (!db) return;
        try {
            db->RollbackTransaction();
        } catch (...) {
        }
    }
    bool IsOpen() const { return db_ != nullptr; }

private:
    Database* db_;
};

}  // namespace host
