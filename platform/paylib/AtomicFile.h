// A file that appears under its name complete or not at all: written to a temporary file
// in the same folder, flushed to disk and renamed.
#pragma once

#include <string>
#include <string_view>

namespace paylib {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { Discard(); }

    // Creates the temporary file beside finalPath; false when the folder is missing or
    // not writable.
    bool Open(const std::string& finalPath);
    // Writes content, flushes it and renames the temporary file to its final name.
    bool Commit(std::string_view content);
    // Removes the temporary file, if any.
    void Discard();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string tempPath_;
    std::string finalPath_;
};

// Open and Commit in one step.
bool WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace paylib
