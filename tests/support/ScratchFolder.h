// A folder of its own for one test below the system's temporary folder, removed with
// everything in it when the object goes, even parts a test made read-only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kmdta::test {

class ScratchFolder {
public:
    // The folder's name begins with "kmdta-<purpose>-"; the rest makes it unique.
    explicit ScratchFolder(std::string_view purpose = "test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    // A file or folder inside.
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

}  // namespace kmdta::test
