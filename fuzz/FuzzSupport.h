// Shared helpers of the fuzz targets: the input split into fields, and a scratch folder of
// the process that is removed when it ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kmdta::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every separator: n separators give n + 1 fields.
inline std::vector<std::string> Fields(std::string_view text, char separator = '\n') {
    std::vector<std::string> out;
    for (;;) {
        const auto at = text.find(separator);
        out.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

// The field at position i, or the empty text past the last.
inline const std::string& FieldAt(const std::vector<std::string>& fields, std::size_t i) {
    static const std::string kNone;
    return i < fields.size() ? fields[i] : kNone;
}

// A folder of this process below the system's temporary folder.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        auto d =
            std::filesystem::temp_directory_path() / ("kmdta-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchDir(), ec);
        });
        return d;
    }();
    return dir;
}

// A broken promise of the code under test: report it and stop, as a crash would.
[[noreturn]] inline void Violated(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace kmdta::fuzz
