// Text written in pieces: what a writer appends collects in a buffer that is handed to the
// sink whenever it has grown past a chunk, so that a file of a hundred thousand records
// never stands in memory as a whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace paylib {

// Takes the next piece of the text; false when it could not be stored.
using TextSink = std::function<bool(std::string_view)>;

class ChunkedOut {
public:
    explicit ChunkedOut(const TextSink& sink) : sink_(sink) { buffer_.reserve(kChunk + 4096); }
    std::string& Buffer() { return buffer_; }
    // Hands the buffer on once it holds a chunk; writers call it between elements.
    void Spill() {
        if (buffer_.size() >= kChunk) Flush();
    }
    // Hands on the rest; false when the sink refused any piece.
    bool Finish() {
        Flush();
        return ok_;
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    void Flush() {
        if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_);
        buffer_.clear();
    }
    const TextSink& sink_;
    std::string buffer_;
    bool ok_ = true;
};

}  // namespace paylib
