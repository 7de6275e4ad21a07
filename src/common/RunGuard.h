// One payment run (SEPA or DTAUS) or recovery at a time on a database, and only on one
// that can be written, after whatever an interrupted run left has been finished.
#pragma once

#include <string>
#include <vector>

namespace kmdta {

class RunGuard {
public:
    RunGuard() = default;
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    ~RunGuard();

    // Takes the run lock of the database gDB (a lock file beside its real file, held until the
    // guard ends; the operating system releases it when the process dies), checks that the database
    // can be written and finishes interrupted work (FinishInterruptedWork) in the add-on's folders.
    // False, after a message to the user, when any of that fails or when another computer left
    // a unit unfinished (UnitOfAnotherComputer); nothing has been changed then.
    bool Begin();

private:
    // Lets go of both locks.
    void Release() noexcept;

    int fd_ = -1;
    bool databaseLock_ = false;  // the database's own run lock (host::Database::TryLockRuns)
};

// The run lock of a database file: beside the file itself, whatever name (a symbolic link, a
// relative path) it is reached by. A second name of the same file by a hard link is refused
// when the database is opened, so the file has one real name.
std::string RunLockFile(const std::string& sDb);

// The folders the add-on writes files into, below the database folder `base`.
std::vector<std::string> OutputFolders(const std::string& base);

// The message for a second run on the same database.
extern const char* const kRunAlreadyActive;

}  // namespace kmdta
