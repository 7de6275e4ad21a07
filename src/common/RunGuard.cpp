#include "common/RunGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/CFiles.h"
#include "common/FileUnit.h"
#include "common/Globals.h"
#include "host/DebitList.h"
#include "host/Transaction.h"
#include "host/UserInteraction.h"

namespace kmdta {
namespace {

// The journal name whose write proves at the start that the database can be written.
constexpr const char* kJournalLastStart = "KMDTA_LastStart";

void Tell(const std::string& text) { host::UI().MsgBox(text, host::mb::Critical, gAddonName); }

std::string ReadOnlyText(const std::string& sFile, const std::string& sReason) {
    return "Die Datenbank \"" + sFile + "\" kann nicht geändert werden:\r\n" + sReason +
           "\r\nBitte prüfen Sie, ob die Datei und ihr Ordner beschreibbar sind und noch Platz "
           "frei ist. Es wurde nichts verändert.";
}

}  // namespace

const char* const kRunAlreadyActive =
    "Für diese Datenbank läuft bereits ein Zahlungslauf oder eine Wiederherstellung.\r\n"
    "Bitte warten Sie, bis er beendet ist, und starten Sie dann erneut. Es wurde nichts "
    "verändert.";

std::vector<std::string> OutputFolders(const std::string& base) {
    CFiles files;
    const std::string folder = files.AddBackslash(base, "/");
    std::vector<std::string> out;
    // Printouts are written whole by the spreadsheet engine, never inside a unit.
    for (const auto& [f, kind] : host::debits::kOutputFolders)
        if (kind != host::debits::OutputKind::Printout) out.push_back(folder + f);
    return out;
}

RunGuard::~RunGuard() { Release(); }

std::string RunLockFile(const std::string& sDb) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(sDb, ec);
    return (ec ? sDb : real.string()) + ".kmdta-lock";
}

bool RunGuard::Begin() {
    const std::string sDb = gDB->DatabaseFileName();
    const std::string sLock = RunLockFile(sDb);
    // Never through a link planted at the lock's name: it would create a file elsewhere, and
    // a lock on another file locks nothing here.
    fd_ = ::open(sLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0 && errno != ELOOP) fd_ = ::open(sLock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) {
        Tell(ReadOnlyText(sDb, "Die Sperrdatei \"" + sLock +
                                   "\" kann nicht angelegt werden: " + std::strerror(errno)));
        return false;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        Tell(error == EWOULDBLOCK ? std::string(kRunAlreadyActive)
                                  : ReadOnlyText(sDb, std::strerror(error)));
        return false;
    }

    // A database several computers share locks its runs itself: the lock file above serves
    // the programs of this computer only.
    try {
        databaseLock_ = gDB->TryLockRuns();
    } catch (const std::exception& e) {
        Tell(ReadOnlyText(sDb, e.what()));
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    if (!databaseLock_) {
        ::close(fd_);
        fd_ = -1;
        Tell(kRunAlreadyActive);
        return false;
    }

    CFiles files;
    try {
        // A unit another computer left unfinished waits for that computer: its files are out
        // of reach here, and the journal holds one unit, so a run here would write over its
        // entry and its files would never get their final names.
        if (const auto elsewhere = UnitOfAnotherComputer(*gDB)) {
            Release();
            Tell(InterruptedElsewhereText(*elsewhere));
            return false;
        }
        host::Transaction transaction(*gDB);
        FinishInterruptedWork(*gDB, OutputFolders(files.GetFilePath(sDb)));
        gDB->WriteJournal(kJournalLastStart, host::Date::Now().Format("yyyy-MM-dd hh:mm:ss"));
        transaction.Commit();
    } catch (const std::exception& e) {
        Release();
        Tell(ReadOnlyText(sDb, e.what()));
        return false;
    }
    return true;
}

void RunGuard::Release() noexcept {
    if (databaseLock_ && gDB) {
        try {
            gDB->UnlockRuns();
        } catch (...) {
            // The lock ends with the program's connection anyway.
        }
    }
    databaseLock_ = false;
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    fd_ = -1;
}

}  // namespace kmdta
