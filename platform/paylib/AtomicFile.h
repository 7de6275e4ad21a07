// A file that appears under its name complete or not at all: written to a temporary file
// in the same folder, flushed to disk and renamed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "paylib/ChunkedOut.h"

namespace paylib {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { Discard(); }

    // Creates the temporary file beside finalPath under a new name, exclusively (nothing
    // planted there is followed); false when the folder is missing or not writable.
    bool Open(const std::string& finalPath);
    // Appends to the temporary file; false (and every later Commit fails) when it cannot.
    bool Write(std::string_view content);
    // Flushes what was written to disk and renames the temporary file to its final name;
    // false, leaving nothing behind, when a write failed or that is not possible, when the
    // temporary name no longer holds the file written, or when the final name is a link.
    bool Commit();
    // Write and Commit in one step.
    bool Commit(std::string_view content) { return Write(content) && Commit(); }
    // Removes the temporary file, if any.
    void Discard();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string tempPath_;
    std::string finalPath_;
};

// Creates a new file of the name stem followed by random characters, exclusively (never a
// link planted there), opened for access (O_WRONLY, O_RDWR) with mode less the umask; its
// descriptor and its name in path, or -1 when the folder is missing or not writable.
int CreateNewFile(const std::string& stem, int access, unsigned mode, std::string& path);

// Open and Commit in one step.
bool WriteFileAtomically(const std::string& path, std::string_view content);
// The same for a text produced in pieces: write hands each piece to the sink it is given
// and returns false when it failed.
bool WriteFileAtomically(const std::string& path,
                         const std::function<bool(const TextSink&)>& write);

}  // namespace paylib
