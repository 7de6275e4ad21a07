/*
 * Writes a file so that it appears under its final name whole or not at all. Open creates a hidden
 * temporary file beside the target, Write appends to it, and Commit flushes it, checks that
 * neither name was swapped for a link and renames it over the target; Discard and the destructor
 * remove what is left. fd_ is -1 whenever no file is open, and tempPath_ is empty once the
 * temporary file is renamed or removed.
 */
#include "paylib/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace paylib {

namespace {

// sizeof kChars - 1 leaves out the closing NUL, so each character is one of 62 letters and digits.
std::string RandomPart() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string s(6, ' ');
    for (char& c : s) c = kChars[random() % (sizeof kChars - 1)];
    return s;
}

}  // namespace

int CreateNewFile(const std::string& stem, int access, unsigned mode, std::string& path) {
    // O_EXCL makes open fail with EEXIST when the name is taken, so only that error retries with
    // new random characters, at most 100 times.
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = stem + RandomPart();
        const int fd =
            ::open(name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            path = std::move(name);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool AtomicFile::Open(const std::string& finalPath) {
    Discard();
    const auto slash = finalPath.find_last_of('/');
    // For "/data/BLZ.DAT" the temporary name is "/data/.BLZ.DAT." plus six random characters; a
    // path ending in a slash has no base and is refused.
    const std::string folder = slash == std::string::npos ? "./" : finalPath.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (base.empty()) return false;
    // With the mode the umask gives.
    const int fd = CreateNewFile(folder + "." + base + ".", O_WRONLY, 0666, tempPath_);
    if (fd < 0) return false;
    fd_ = fd;
    finalPath_ = finalPath;
    return true;
}

bool AtomicFile::Write(std::string_view content) {
    if (fd_ < 0) return false;
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Discard();
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) return false;
    const bool flushed = ::fsync(fd_) == 0;
    // The name must still hold the file written (not a link someone put in its place), and
    // a link at the final name is not replaced.
    struct stat written {
    }, atTemp{}, atFinal{};
    // Device and inode of the open descriptor must match what lstat finds at the temporary name.
    const bool same = ::fstat(fd_, &written) == 0 && ::lstat(tempPath_.c_str(), &atTemp) == 0 &&
                      written.st_dev == atTemp.st_dev && written.st_ino == atTemp.st_ino;
    const bool finalIsLink = ::lstat(finalPath_.c_str(), &atFinal) == 0 && S_ISLNK(atFinal.st_mode);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!flushed || !closed || !same || finalIsLink ||
        std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
        return false;
    }
    tempPath_.clear();
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    tempPath_.clear();
}

bool WriteFileAtomically(const std::string& path, std::string_view content) {
    AtomicFile file;
    return file.Open(path) && file.Commit(content);
}

bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(const TextSink&)>& write) {
    AtomicFile file;
    if (!file.Open(path)) return false;
    // When write returns false, Commit is skipped and the destructor removes the temporary file.
    const TextSink sink = [&](std::string_view piece) { return file.Write(piece); };
    const bool written = write(sink);
    return written && file.Commit();
}

}  // namespace paylib
