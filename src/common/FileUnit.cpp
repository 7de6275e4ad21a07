#include "common/FileUnit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "common/CFiles.h"
#include "common/Computer.h"
#include "common/OwnFiles.h"

namespace kmdta {
namespace {

// Our temporary files: the final name inside a hidden folder of the unit's own beside it,
// ".kmdta-part-" + six random characters, created exclusively and open to its owner only,
// so that nobody else can put anything into it; a file written there already carries its
// final name (the note names the file by it). Older versions wrote "." + final name + this
// mark. The payment library writes a file under "." + given name + "." + six characters and
// renames it when complete.
constexpr std::string_view kTempMark = ".kmdta-part";

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ErrnoText(int error) { return std::strerror(error); }

// fsync of a file or folder; errno is kept for the caller's message.
bool Flush(const std::string& path, bool folder) {
    const int fd =
        ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NOFOLLOW) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// Flushes each folder, so that the names in it (a new file, a rename) survive a power cut.
bool FlushFolders(const std::set<std::string>& folders, std::string& error) {
    for (const auto& folder : folders) {
        if (!Flush(folder, true)) {
            error = "\"" + folder + "\": " + ErrnoText(errno);
            return false;
        }
    }
    return true;
}

// One rename per line, "temp<TAB>final"; "\", TAB and line breaks inside a path escaped.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

struct Pending {
    std::string temp;
    std::string final;
};

// The journal entry of a unit: a line "computer<TAB>name<TAB>base folder" first, then its
// renames. An entry of an older version has the renames alone. A rename's line holds one
// TAB, the place's two: the escaping keeps every other TAB out of a line.
constexpr std::string_view kPlaceMark = "computer";

struct Journal {
    std::optional<UnitPlace> place;  // none in an entry of an older version
    std::vector<Pending> files;
};

std::string PlaceLine(const UnitPlace& place) {
    return std::string(kPlaceMark) + "\t" + Escape(place.computer) + "\t" + Escape(place.folder) +
           "\n";
}

Journal ParseJournal(const std::string& text) {
    Journal out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        const size_t tab = line.find('\t');
        const size_t second = tab == std::string_view::npos ? tab : line.find('\t', tab + 1);
        if (second != std::string_view::npos) {
            if (line.substr(0, tab) == kPlaceMark)
                out.place = UnitPlace{Unescape(line.substr(tab + 1, second - tab - 1)),
                                      Unescape(line.substr(second + 1))};
        } else if (tab != std::string_view::npos) {
            out.files.push_back({Unescape(line.substr(0, tab)), Unescape(line.substr(tab + 1))});
        }
        start = end + 1;
    }
    return out;
}

// The place of this program's units: this computer and the database's folder.
UnitPlace PlaceHere(const host::Database& db) {
    return {ThisComputer(), CFiles().GetFilePath(db.DatabaseFileName())};
}

// A unit whose entry names another computer.
std::optional<UnitPlace> Elsewhere(const Journal& journal) {
    if (journal.place && journal.place->computer != ThisComputer()) return journal.place;
    return std::nullopt;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames what is still under its temporary name and flushes the folders. A temporary file
// that is gone was renamed before the interruption. A final name taken in the meantime (a
// link someone planted) is never replaced.
bool RenameAll(const std::vector<Pending>& files, std::string& error) {
    std::set<std::string> folders;
    for (const auto& f : files) {
        if (Exists(f.temp) && !ownfiles::RenameNoReplace(f.temp, f.final)) {
            error = ownfiles::RefusalText(f.final, errno);
            return false;
        }
        folders.insert(FolderOf(f.final));
    }
    if (!FlushFolders(folders, error)) return false;
    for (const auto& f : files) {
        const std::string tempFolder = FolderOf(f.temp);
        if (NameOf(tempFolder).starts_with(kTempMark)) ::rmdir(tempFolder.c_str());
    }
    return true;
}

// A unit's files may get their final names only once the commit that transmits their
// entries would survive a power cut too.
bool MakeCommitDurable(host::Database& db, std::string& error) {
    try {
        db.MakeDurable();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace

bool IsUnfinishedWriteName(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return false;
    if (name.find(kTempMark) != std::string::npos) return true;
    // The library's own temporary name of an exchange file or note: ".<name>.xml.XXXXXX".
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || name.size() - dot != 7) return false;
    const std::string_view stem(name.data(), dot);
    return stem.size() > 4 &&
           (stem.substr(stem.size() - 4) == ".xml" || stem.substr(stem.size() - 4) == ".htm" ||
            stem.substr(stem.size() - 4) == ".TXT");
}

void FileUnit::Reset() {
    Discard();
    files_.clear();
    state_ = State::Open;
}

std::string FileUnit::Add(const std::string& finalPath) {
    assert(state_ == State::Open);
    const std::string folder = FolderOf(finalPath);
    std::string& privateFolder = privateFolders_[folder];
    if (privateFolder.empty()) {
        std::string pattern = folder + "/" + std::string(kTempMark) + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw host::AutomationError(
                host::err::PermissionDenied, "FileUnit",
                "Im Ordner \"" + folder +
                    "\" kann kein neuer Ordner angelegt werden: " + ErrnoText(errno));
        privateFolder = pattern;
    }
    std::string temp = privateFolder + "/" + NameOf(finalPath);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        throw host::AutomationError(
            host::err::PermissionDenied, "FileUnit",
            "\"" + temp + "\" kann nicht angelegt werden: " + ErrnoText(errno));
    ::close(fd);
    files_.push_back({temp, finalPath});
    return temp;
}

bool FileUnit::Seal(std::string& error) {
    assert(state_ == State::Open);
    std::set<std::string> folders;
    for (const auto& f : files_) {
        // What the unit will publish must be the file written for it, and its final name
        // still free: a link planted in between is refused here, before the commit.
        struct stat st {};
        if (::lstat(f.temp.c_str(), &st) == 0 &&
            (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)) {
            error = ownfiles::RefusalText(f.temp, S_ISLNK(st.st_mode) ? ELOOP : EPERM);
            return false;
        }
        if (const std::string taken = ownfiles::NameTaken(f.final); !taken.empty()) {
            error = taken;
            return false;
        }
        if (!Flush(f.temp, false)) {
            error = errno == ELOOP ? ownfiles::RefusalText(f.temp, ELOOP)
                                   : "\"" + f.final + "\": " + ErrnoText(errno);
            return false;
        }
        folders.insert(FolderOf(f.temp));
        folders.insert(FolderOf(f.final));
    }
    if (!FlushFolders(folders, error)) return false;
    state_ = State::Sealed;
    return true;
}

void FileUnit::Record(host::Database& db) {
    assert(state_ == State::Sealed);
    std::string journal = PlaceLine(PlaceHere(db));
    for (const auto& f : files_) journal += Escape(f.temp) + "\t" + Escape(f.final) + "\n";
    db.WriteJournal(kJournalPendingFiles, journal);
    state_ = State::Recorded;
}

bool FileUnit::Publish(host::Database& db, std::string& error) {
    assert(state_ == State::Recorded);
    std::vector<Pending> pending;
    for (const auto& f : files_) pending.push_back({f.temp, f.final});
    // From here on the files belong to the committed unit: Discard must not touch them.
    state_ = State::Published;
    if (!MakeCommitDurable(db, error) || !RenameAll(pending, error)) return false;
    try {
        db.WriteJournal(kJournalPendingFiles, "");
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    files_.clear();
    RemovePrivateFolders();
    return true;
}

void FileUnit::Discard() noexcept {
    if (state_ == State::Published) return;
    for (const auto& f : files_) ::unlink(f.temp.c_str());
    RemovePrivateFolders();
    files_.clear();
    state_ = State::Open;
}

void FileUnit::RemovePrivateFolders() noexcept {
    for (const auto& [folder, privateFolder] : privateFolders_) {
        std::error_code ec;
        std::filesystem::remove_all(privateFolder, ec);
    }
    privateFolders_.clear();
}

std::optional<UnitPlace> UnitOfAnotherComputer(host::Database& db) {
    return Elsewhere(ParseJournal(db.ReadJournal(kJournalPendingFiles)));
}

std::string InterruptedElsewhereText(const UnitPlace& place) {
    return "Auf dem Rechner \"" + place.computer + "\" ist im Ordner \"" + place.folder +
           "\" ein Zahlungslauf unterbrochen worden; seine Dateien liegen dort.\r\nEr wird beim "
           "nächsten Start eines Zahlungslaufs oder einer Wiederherstellung auf \"" +
           place.computer +
           "\" abgeschlossen; bis dahin kann hier kein Lauf starten. Es wurde nichts verändert.";
}

void FinishInterruptedWork(host::Database& db, const std::vector<std::string>& folders) {
    const std::string text = db.ReadJournal(kJournalPendingFiles);
    if (!text.empty()) {
        const Journal journal = ParseJournal(text);
        // Another computer's files are out of reach here, and names in its folders may mean
        // other files in ours: nothing of the unit is touched.
        if (const auto elsewhere = Elsewhere(journal))
            throw host::AutomationError(host::err::PermissionDenied, "FinishInterruptedWork",
                                        InterruptedElsewhereText(*elsewhere));
        // The commit that wrote the entry may not have reached the disk before the
        // interruption; it must before its files get their final names.
        db.MakeDurable();
        std::string error;
        if (!RenameAll(journal.files, error))
            throw host::AutomationError(host::err::PermissionDenied, "FinishInterruptedWork",
                                        "Eine Datei des unterbrochenen Laufs kann nicht "
                                        "umbenannt werden: " +
                                            error);
        db.WriteJournal(kJournalPendingFiles, "");
    }
    for (const auto& folder : folders) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (!IsUnfinishedWriteName(name)) continue;
            const std::string path = folder + "/" + name;
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);  // never follows a link inside
            } else {
                ::unlink(path.c_str());
            }
        }
        ::closedir(dir);
    }
}

}  // namespace kmdta
