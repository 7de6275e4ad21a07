// The kmdta command line: every command is a CLI11 subcommand of the program (a group such
// as "db" is one with subcommands of its own). The arguments are parsed once, and the
// command they name runs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"

namespace kmdta::app {

class CommandLine {
public:
    // `footer` closes `kmdta --help`.
    CommandLine(const std::string& version, const std::string& footer);

    void Add(std::unique_ptr<Command> command);
    void Add(CommandGroup group);

    // Parses the arguments and runs the command; returns the exit status. Without a command,
    // or with an unknown one, the help goes to stderr with status 2.
    int Run(int argc, char** argv);

private:
    void Add(CLI::App& parent, std::unique_ptr<Command> command);
    int ParseFailed(const CLI::ParseError& error) const;

    CLI::App program_;
    std::shared_ptr<std::map<const CLI::App*, std::string>> summaries_;
    std::map<const CLI::App*, std::unique_ptr<Command>> commands_;
};

}  // namespace kmdta::app
