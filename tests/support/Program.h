// Runs a program for a test, without a shell: the arguments reach it as they are, whatever
// blanks or quotes they hold. Its input is empty (/dev/null); its output and errors are
// kept apart, its exit status is kept.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kmdta::test {

struct ProgramResult {
    int status = -1;  // exit status; -1 when it could not start or was killed by a signal
    std::string out;  // what it wrote to stdout
    std::string err;  // what it wrote to stderr (or why it could not start)

    // Both streams, for a test that looks for a text wherever the program wrote it.
    std::string Output() const { return out + err; }
};

struct ProgramOptions {
    std::filesystem::path folder;  // working folder; empty: the test's own
};

// argv[0] is looked up in PATH when it holds no "/".
ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// The kmdta program of this build.
std::string KmdtaProgram();
ProgramResult RunKmdta(std::vector<std::string> args, const ProgramOptions& options = {});

}  // namespace kmdta::test
