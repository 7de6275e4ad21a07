#include "paylib/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace paylib {

bool AtomicFile::Open(const std::string& finalPath) {
    Discard();
    const auto slash = finalPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    if (base.empty()) return false;
    std::string pattern = folder + (slash == std::string::npos ? "/" : "") + "." + base + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return false;
    fchmod(fd, 0644);
    fd_ = fd;
    tempPath_ = buf.data();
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
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!flushed || !closed || std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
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
    const TextSink sink = [&](std::string_view piece) { return file.Write(piece); };
    const bool written = write(sink);
    return written && file.Commit();
}

}  // namespace paylib
