// Copies committed changes from the write-ahead log into the database file on a thread of
// its own, with a connection of its own, so that a long series of transactions does not
// wait for that copy after each commit. SQLite lets such a checkpoint run while the
// program's connection goes on writing; it copies only what is committed.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace hostdb {

class Checkpointer {
public:
    // `file` is made absolute here: the thread opens it later, when the working folder
    // may have changed.
    explicit Checkpointer(const std::string& file);
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // After a commit: starts a checkpoint unless one is running (then one more follows it).
    void Poke();

private:
    void Run();

    std::string file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace hostdb
