/*
 * Wraps POSIX open, mkdir, lstat and renameat2 so that each create, write or rename lands on the
 * name the caller gave and never on whatever a link there points to. Creation relies on O_CREAT
 * with O_EXCL and O_NOFOLLOW, so anything already at the name, a link included, fails with EEXIST.
 * Opening an existing file checks the opened descriptor with fstat, not the name, so the check and
 * the write concern the same file. Each failure leaves errno set, and RefusalText turns that errno
 * into the German message for the user.
 */
#include "common/OwnFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace kmdta::ownfiles {
namespace {

// A clash with an existing name is retried with fresh random characters up to this many times
// before giving up with EEXIST.
constexpr int kTries = 100;

std::string RandomPart() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // There is one generator per thread, seeded once from the system's random device, so
    // concurrent callers share no generator state.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string s(6, ' ');
    // sizeof kChars is 63 with the terminating null, so the index runs 0..61 over the 62 letters
    // and digits.
    for (char& c : s) c = kChars[random() % (sizeof kChars - 1)];
    return s;
}

// The file must be regular, be owned by the effective user and have a single link, so a hard link
// to someone else's file is refused.
bool Ours(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

}  // namespace

std::string CreateUnique(const std::string& folder, const std::string& prefix,
                         const std::string& suffix) {
    for (int i = 0; i < kTries; ++i) {
        std::string path = folder + "/" + prefix + RandomPart() + suffix;
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Any failure other than a taken name, such as a missing folder or no permission, ends at
        // once and keeps that errno for the caller.
        if (errno != EEXIST) return {};
    }
    // Every try collided, so the result is reported as a taken name.
    errno = EEXIST;
    return {};
}

int CreateNew(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool CreateNewFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

int OpenForWriting(const std::string& path, Open mode) {
    // O_NONBLOCK: a planted FIFO must not make the program wait.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK |
                      (mode == Open::Append ? O_APPEND : 0);
    // O_NOFOLLOW makes the open itself fail with ELOOP on a link at the name; the file's kind and
    // owner are checked afterwards on the descriptor.
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return -1;
    struct stat st {};
    int error = 0;
    // Each step's own failure is errno: the branches are alike on purpose.
    if (::fstat(fd, &st) != 0)
        error = errno;  // NOLINT(bugprone-branch-clone)
    else if (!S_ISREG(st.st_mode) || (mode == Open::Replace && !Ours(st)))
        error = EPERM;
    else if (mode == Open::Replace && ::ftruncate(fd, 0) != 0)
        error = errno;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    // close may change errno, so the saved error of the failed step is put back after it.
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    // The blocking mode was restored above, so later writes on this descriptor wait normally.
    return fd;
}

std::string NameTaken(const std::string& path) {
    struct stat st {};
    // When lstat finds nothing, the name is free; lstat reports a link itself rather than its
    // target.
    if (::lstat(path.c_str(), &st) != 0) return {};
    if (S_ISLNK(st.st_mode))
        return "\"" + path +
               "\" ist eine symbolische Verknüpfung, die nicht von diesem Programm "
               "stammt; sie wird nicht überschrieben.";
    return "\"" + path + "\" ist bereits vorhanden und wird nicht überschrieben.";
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS mean the flag or the call is unsupported here, and any other failure is
    // final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: the check and the rename are two steps there.
    struct stat st {};
    // Anything at the target, even a dangling link, counts as taken.
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string RefusalText(const std::string& path, int error) {
    switch (error) {
        case ELOOP:
            return "\"" + path +
                   "\" ist eine symbolische Verknüpfung, die nicht von diesem Programm stammt; "
                   "sie wird nicht beschrieben.";
        case EPERM:
            return "\"" + path +
                   "\" ist keine Datei dieses Programms (eine fremde Datei, ein weiterer Name "
                   "einer Datei oder keine gewöhnliche Datei); sie wird nicht beschrieben.";
        case EEXIST:
            // If the name has become free by now, NameTaken answers empty, and a plain text is
            // used instead.
            return NameTaken(path).empty() ? "\"" + path + "\" ist bereits vorhanden."
                                           : NameTaken(path);
        default:
            return "\"" + path + "\": " + std::strerror(error);
    }
}

}  // namespace kmdta::ownfiles
