// The process's surroundings a test changes for a while and puts back: an environment
// variable, the working folder. Programs a test starts inherit both.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kmdta::test {

class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The working folder for the life of an object, the previous one again afterwards. The
// add-on keeps the folders of a database on a server in the folder it was opened in.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::filesystem::path& folder);
    ~ScopedWorkingFolder();
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace kmdta::test
