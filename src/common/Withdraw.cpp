/*
 * Moves a run's exchange files out of the upload folder into a withdrawn folder and can move them
 * back. Withdraw records each successful move in moved_, and PutBack undoes them in reverse order,
 * so a failure part way through restores sFolder. The two folder paths are kept for PutBack and
 * Report. A file already gone from the source is sorted into alreadyWithdrawn_ or missing_ by
 * whether its target name exists, and Report turns the three lists into the user's message.
 */
#include "common/Withdraw.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "common/OwnFiles.h"

namespace kmdta {
namespace {

constexpr const char* kCrLf = "\r\n";

// fsync on the directory makes the renames in it durable; the result is false when the folder
// cannot be opened or synced.
bool FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// lstat is used, so a link to a regular file does not count.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "name (n).ext" for n > 1.
std::string Numbered(const std::string& name, long n) {
    if (n == 1) return name;
    // For example, "a.xml" with n 3 gives "a (3).xml", a name without a dot gets the number at its
    // end, and "x.tar.gz" keeps only ".gz" as its extension.
    const auto dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    return stem + " (" + std::to_string(n) + ")" + ext;
}

}  // namespace

bool WithdrawnFiles::Withdraw(const std::string& sFolder, const std::string& sToFolder,
                              const std::vector<File>& files, std::string& error) {
    sFolder_ = sFolder;
    sToFolder_ = sToFolder;
    for (const auto& f : files) {
        const std::string sFrom = sFolder + "/" + f.sName;
        const std::string sNew = f.sNewName.empty() ? f.sName : f.sNewName;
        if (!IsRegularFile(sFrom)) {
            // Gone before: withdrawn by an earlier recovery, or uploaded and moved away.
            if (IsRegularFile(sToFolder + "/" + sNew))
                alreadyWithdrawn_.push_back(f.sName);
            else
                missing_.push_back(f.sName);
            continue;
        }
        std::error_code ec;
        // Errors here are ignored; a folder that could not be created shows up as the rename's
        // failure below.
        std::filesystem::create_directories(sToFolder, ec);
        bool bMoved = false;
        std::string sTo;
        // The loop tries "name", then "name (2)", up to "name (999)"; only a taken name moves on
        // to the next number.
        for (long n = 1; n < 1000 && !bMoved; ++n) {
            sTo = sToFolder + "/" + Numbered(sNew, n);
            bMoved = ownfiles::RenameNoReplace(sFrom, sTo);
            if (!bMoved && errno != EEXIST) break;
        }
        // errno still holds the last rename's error, which is EEXIST when all 999 names were
        // taken.
        if (!bMoved) {
            error = ownfiles::RefusalText(sFrom, errno);
            PutBack();
            return false;
        }
        moved_.push_back({sFrom, sTo});
    }
    // The target folder is flushed first, then the source, so the moves are on disk before the
    // caller goes on; nothing is flushed when nothing moved.
    if (!moved_.empty() && (!FlushFolder(sToFolder) || !FlushFolder(sFolder))) {
        error = "\"" + sToFolder + "\" kann nicht auf den Datenträger geschrieben werden.";
        PutBack();
        return false;
    }
    return true;
}

// Each move is undone without overwriting and without reporting failures, so a file whose original
// name has been taken again stays in the withdrawn folder.
void WithdrawnFiles::PutBack() noexcept {
    // The last moved first.
    for (std::size_t i = moved_.size(); i > 0; --i)
        ownfiles::RenameNoReplace(moved_[i - 1].sTo, moved_[i - 1].sFrom);
    moved_.clear();
    FlushFolder(sFolder_);
}

std::string WithdrawnFiles::Report() const {
    std::string s;
    if (!moved_.empty()) {
        s += std::string("Die Austauschdatei(en) dieses Laufs wurden aus dem Ordner") + kCrLf +
             "   " + sFolder_ + kCrLf +
             "zurückgezogen, damit nur die Dateien des nächsten Laufs "
             "eingereicht werden:";
        for (const auto& m : moved_) {
            // sFrom always contains the slash added in Withdraw, so this gives the bare file name.
            const std::string sName = m.sFrom.substr(m.sFrom.find_last_of('/') + 1);
            s += std::string(kCrLf) + "   " + sName + kCrLf + "      -> " + m.sTo;
        }
    }
    if (!alreadyWithdrawn_.empty()) {
        if (!s.empty()) s += std::string(kCrLf) + kCrLf;
        s += "Bereits zurückgezogen (im Ordner " + sToFolder_ + "):";
        for (const auto& n : alreadyWithdrawn_) s += std::string(kCrLf) + "   " + n;
    }
    if (!missing_.empty()) {
        if (!s.empty()) s += std::string(kCrLf) + kCrLf;
        s += "Nicht mehr im Ordner " + sFolder_ +
             " (schon eingereicht oder verschoben?). Bitte prüfen Sie vor dem nächsten Lauf, ob "
             "die Bank diese Datei(en) bereits erhalten hat:";
        for (const auto& n : missing_) s += std::string(kCrLf) + "   " + n;
    }
    return s;
}

}  // namespace kmdta
