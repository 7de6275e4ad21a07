// A temporary file without a name, in the folder of the file it is put aside for: the part
// of a file that is written before what must come in front of it is known. It has no name
// from the start, so it goes with its descriptor whichever way the program ends, and nothing
// is ever left behind for someone to clean up or to read.
#pragma once

#include <cstdint>
#include <string>

#include "paylib/ChunkedOut.h"

namespace paylib {

class Spool {
public:
    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    Spool(Spool&& other) noexcept;
    Spool& operator=(Spool&& other) noexcept;
    ~Spool();

    // Creates the file in the folder of besidePath (on the same disk as the file it is for);
    // false when the folder is missing or not writable.
    bool Open(const std::string& besidePath);
    // Where the writer appends; written out in pieces of about a megabyte.
    std::string& Buffer() { return buffer_; }
    // Writes the buffer out once it holds a piece; writers call it after each element.
    void Spill() {
        if (buffer_.size() >= kChunk) Flush();
    }
    // Everything appended so far, written or still in the buffer.
    std::uint64_t Size() const { return written_ + buffer_.size(); }
    // False once a write failed (a full disk): what was put aside is incomplete.
    bool Ok() const { return ok_; }
    // Hands the bytes from..to of what was appended to sink, in pieces; false when the spool
    // is incomplete, cannot be read or the sink refused a piece.
    bool CopyTo(std::uint64_t from, std::uint64_t to, const TextSink& sink);

private:
    static constexpr std::size_t kChunk = 1 << 20;
    void Flush();
    void Close();

    int fd_ = -1;
    std::string buffer_;
    std::uint64_t written_ = 0;
    bool ok_ = false;
};

}  // namespace paylib
