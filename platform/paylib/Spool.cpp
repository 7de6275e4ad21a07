/*
 * Collects text in a memory buffer and writes it to an unnamed file in the folder of a given path,
 * so that byte ranges can later be read back and handed to a sink. Open must come first; Flush
 * moves the buffer to the file and adds it to written_. CopyTo reads the flushed part from the
 * file and the rest from the buffer. A failed write sets ok_ to false, after which flushes discard
 * their data and CopyTo refuses.
 */
#include "paylib/Spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "paylib/AtomicFile.h"

namespace paylib {
namespace {

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// A file of the folder without a name: O_TMPFILE where the file system knows it (network
// and user-space file systems often do not), else a new file unlinked at once.
int OpenUnnamed(const std::string& folder) {
    // With O_TMPFILE, open on a folder creates a file with no name in it.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name;
    const int named = CreateNewFile(folder + "/.kmdta-spool-", O_RDWR, 0600, name);
    // Unlinked at once, so the file disappears when its descriptor is closed.
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

}  // namespace

Spool::Spool(Spool&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      written_(other.written_),
      ok_(std::exchange(other.ok_, false)) {}

Spool& Spool::operator=(Spool&& other) noexcept {
    if (this != &other) {
        // The spool's own file is closed before it takes over the other's.
        Close();
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
        written_ = other.written_;
        ok_ = std::exchange(other.ok_, false);
    }
    return *this;
}

Spool::~Spool() { Close(); }

void Spool::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ok_ = false;
}

bool Spool::Open(const std::string& besidePath) {
    Close();
    buffer_.clear();
    written_ = 0;
    fd_ = OpenUnnamed(FolderOf(besidePath));
    ok_ = fd_ >= 0;
    if (ok_) buffer_.reserve(kChunk + 4096);
    return ok_;
}

void Spool::Flush() {
    const char* p = buffer_.data();
    // After a failure the buffer is discarded unwritten, yet written_ still counts it.
    std::size_t left = ok_ ? buffer_.size() : 0;
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        // Interrupted writes are retried; a write of zero bytes is treated as failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok_ = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    written_ += buffer_.size();
    buffer_.clear();
}

bool Spool::CopyTo(std::uint64_t from, std::uint64_t to, const TextSink& sink) {
    if (!ok_ || from > to || to > Size()) return false;
    std::string piece;
    // The flushed part is read with pread at the offset, in pieces of at most kChunk. Example:
    // from 0 to written_ plus 10 copies the file in pieces, then 10 bytes from the buffer.
    while (from < to && from < written_) {
        piece.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(kChunk, std::min(to, written_) - from)));
        const ssize_t n = ::pread(fd_, piece.data(), piece.size(), static_cast<off_t>(from));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        piece.resize(static_cast<std::size_t>(n));
        if (!sink(piece)) return false;
        from += static_cast<std::uint64_t>(n);
    }
    // The rest still in the buffer.
    if (from < to) {
        // Here from is at least written_, so the offset into the buffer cannot underflow.
        const std::size_t at = static_cast<std::size_t>(from - written_);
        if (!sink(std::string_view(buffer_).substr(at, static_cast<std::size_t>(to - from))))
            return false;
    }
    return true;
}

}  // namespace paylib
