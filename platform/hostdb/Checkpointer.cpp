#include "hostdb/Checkpointer.h"

#include <sqlite3.h>

#include <filesystem>

namespace hostdb {

Checkpointer::Checkpointer(const std::string& file) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(file, ec);
    file_ = ec ? file : absolute.string();
}

Checkpointer::~Checkpointer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void Checkpointer::Poke() {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

void Checkpointer::Run() {
    sqlite3* db = nullptr;
    // Without a connection of its own nothing happens here; the program's connection then
    // checkpoints by itself when the log has grown large (wal_autocheckpoint).
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_busy_timeout(db, 100);
    // A connection learns that the file keeps a log only when it first reads; before that
    // a checkpoint would do nothing.
    sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return pending_ || stop_; });
        if (stop_) break;
        pending_ = false;
        lock.unlock();
        // Passive: never waits for the writer and never blocks it; a failure (busy) is
        // made good by the next checkpoint.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(db);
}

}  // namespace hostdb
