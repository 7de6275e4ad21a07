// An environment variable set for the life of an object and put back as it was afterwards.
// Programs a test starts inherit it.
#pragma once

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

}  // namespace kmdta::test
