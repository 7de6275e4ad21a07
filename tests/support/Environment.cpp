/*
 * Sets an environment variable or the working folder while an object lives and puts the earlier
 * state back in its destructor. A variable that was unset before is removed again, not left empty.
 */
#include "support/Environment.h"

#include <stdlib.h>

namespace kmdta::test {

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    // A variable that is set but empty still counts as set, so it comes back as empty rather than
    // being removed.
    if (const char* old = ::getenv(name_.c_str())) previous_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    // If the change throws, the object is never built, so no destructor tries to go back.
    std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
    std::error_code ec;  // a folder that went away leaves the process where it is
    std::filesystem::current_path(previous_, ec);
}

}  // namespace kmdta::test
