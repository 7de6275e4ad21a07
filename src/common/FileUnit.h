// The files of one unit of work of a payment run: an exchange file with its note and
// backup copy, committed together with the database changes that transmit its entries.
//
// The invariant every unit keeps, whatever strikes it (a kill, a power cut, a full disk):
//
//   A file of the unit is under its final name  ==>  the unit's database transaction is
//   committed, and that transaction's journal entry names every file of the unit.
//   The transaction is committed  ==>  every file of the unit is complete on disk, under
//   its final name or under a temporary name that the journal entry names.
//
// So an entry is either still in the list and in no file under a final name, or in exactly
// one finished file and out of the list. The states of a unit, in order:
//
//   OPEN       Add() hands out hidden temporary names beside the final ones; the caller
//              writes the files under them and its database changes into its transaction.
//   SEALED     Seal(): every temporary file and its folder are flushed to disk.
//   RECORDED   Record(): the renames are written into the journal, inside the caller's
//              still open transaction. The caller commits next.
//   PUBLISHED  Publish(), after the commit: the commit made durable (a commit alone may be
//              undone by a power cut), each file renamed to its final name, the folders
//              flushed, the journal entry removed.
//
//   BROKEN     Break() in OPEN, SEALED or RECORDED: something on the unit's path failed (an
//              entry accepted into the file could not be marked, a write the database
//              refused), so the unit can no longer be committed as it is. Seal, Record and
//              Publish are not allowed; the caller's only way on is Discard() and a rollback.
//
// Discard() in OPEN, SEALED, RECORDED or BROKEN (before the commit, or after a commit that
// failed and was undone) removes the temporary files. After an interruption, FinishInterruptedWork
// at the next start publishes a recorded unit whose transaction was committed, and removes
// the temporary files of every unit that never was.
//
// Several computers may share one database (on a server), each with folders of its own. The
// journal entry therefore also names the computer and the base folder of the unit's files:
// only that computer can reach them, so only a start there finishes the unit. A start on
// another computer leaves it as it is and refuses to run until then.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"

namespace kmdta {

class FileUnit {
public:
    enum class State { Open, Sealed, Recorded, Published, Broken };

    FileUnit() = default;
    FileUnit(const FileUnit&) = delete;
    FileUnit& operator=(const FileUnit&) = delete;
    ~FileUnit() { Discard(); }

    // Starts a new unit (an unfinished one is discarded first).
    void Reset();
    // The temporary name under which `finalPath` is to be written: the same name inside a
    // hidden folder of the unit's own beside it (so that the rename to the final name stays
    // within one file system), created exclusively and open to its owner only, so that
    // nothing can be planted there; the file is created empty. Raises the host's error when
    // the folder takes no new file.
    std::string Add(const std::string& finalPath);
    // Flushes the written temporary files and their folders to disk. False, with the reason
    // in `error`, when a file is missing or cannot be flushed, when a temporary name no
    // longer holds a file of ours (a link planted at it), or when a final name is taken.
    bool Seal(std::string& error);
    // Records the renames in the journal of `db`, with this computer and the database's
    // folder (UnitPlace); call inside the transaction that commits the unit's database
    // changes. Raises the host's error when the write fails.
    void Record(host::Database& db);
    // After the commit: makes it durable, renames the files to their final names (never over
    // anything there, a link included) and clears the journal. False, with the reason, when that
    // failed; the journal then still names the unit, and the next start finishes it.
    bool Publish(host::Database& db, std::string& error);
    // Marks the unit as failed before its commit (BROKEN); nothing after a commit.
    void Break() noexcept {
        if (state_ != State::Published) state_ = State::Broken;
    }
    // Removes the temporary files of a unit that was not committed.
    void Discard() noexcept;

    State GetState() const { return state_; }

private:
    struct Rename {
        std::string temp;
        std::string final;
    };
    void RemovePrivateFolders() noexcept;

    std::vector<Rename> files_;
    std::map<std::string, std::string> privateFolders_;  // folder -> the unit's folder in it
    State state_ = State::Open;
};

// The journal entry under which a recorded unit waits for its renames.
inline constexpr const char* kJournalPendingFiles = "KMDTA_PendingFiles";

// Is `name` (without folder) a temporary file of an unfinished write: ours, or one the
// payment library leaves while it writes?
bool IsUnfinishedWriteName(const std::string& name);

// Where the files of a recorded unit lie: the computer that wrote them (ThisComputer) and the
// add-on's base folder there (the database's folder; for a database on a server, the folder
// the program was started in).
struct UnitPlace {
    std::string computer;
    std::string folder;
};

// The place of the unit the journal of `db` names when its files lie on another computer,
// out of reach of this one; none when no unit waits or when it is this computer's. An entry
// written before the journal named computers counts as this computer's.
std::optional<UnitPlace> UnitOfAnotherComputer(host::Database& db);

// What a start on another computer is told about such a unit.
std::string InterruptedElsewhereText(const UnitPlace& place);

// Finishes what an interrupted run left: publishes the unit the journal names (its
// transaction was committed) and removes every other temporary file in `folders`. Raises
// the host's error when the journal cannot be read or cleared, and, touching nothing, when
// the unit is another computer's (UnitOfAnotherComputer).
void FinishInterruptedWork(host::Database& db, const std::vector<std::string>& folders);

}  // namespace kmdta
