// The subcommands of "kmdta db": the host's own administration. Each takes the arguments
// after its name and returns the exit status (0 done, 1 failure with a message on stderr,
// 2 usage error).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/Host.h"

namespace kmdta::app::db {

int Create(int argc, char** argv);
int AddTable(int argc, char** argv);
int AddIndex(int argc, char** argv);
int Import(int argc, char** argv);
int Export(int argc, char** argv);
int Property(int argc, char** argv);
int Company(int argc, char** argv);
int Tables(int argc, char** argv);
int Fields(int argc, char** argv);
int Delete(int argc, char** argv);

// Opens DB with database rights (administration) and runs `work`; any error is reported as
// "kmdta db <command>: <description>" and gives status 1.
int WithDatabase(const std::string& command, const std::string& file,
                 const std::function<int(host::Application&)>& work);

// Parses a subcommand's arguments: the status to stop with (0 after --help, 2 for a usage
// error), or nothing to go on.
std::optional<int> ParseArgs(CLI::App& cli, int argc, char** argv);

// Reports an error of a subcommand; returns 1.
int Fail(const std::string& command, const std::string& message);

}  // namespace kmdta::app::db
