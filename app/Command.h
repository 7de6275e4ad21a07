// One command of the kmdta program. Each command is a class in a file of its own under
// commands/: it names itself, adds its arguments and options to its CLI11 subcommand and
// runs once they are parsed. CommandLine puts them together.
//
// Exit status of every command: 0 done, 1 the run ended without result (a message on stderr
// says why), 2 usage error.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"
#include "hostdb/HostDb.h"

namespace kmdta::app {

class Command {
public:
    // `summary` is the command's line in the list of commands, `description` the text above
    // its own --help.
    Command(std::string name, std::string summary, std::string description);
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Summary() const { return summary_; }

    // Makes the command a subcommand of `parent`, with its arguments and options.
    CLI::App& Register(CLI::App& parent);
    // Runs the command once its arguments are parsed. An error the command does not catch
    // itself ends it through Aborted. Returns the exit status.
    int Run();

protected:
    // What every command of a kind takes (DB, ...), before the command's own options.
    virtual void AddSharedOptions(CLI::App&) {}
    // The command's own arguments and options.
    virtual void AddOptions(CLI::App&) {}
    virtual int Execute() = 0;
    // Reports an error that ended the command (its description); returns the exit status.
    virtual int Aborted(const std::string& reason) { return Fail(reason); }
    // "kmdta <command>: <message>" on stderr; returns 1.
    int Fail(const std::string& message) const;
    // The command as it is typed: "kmdta sepa", "kmdta db create".
    std::string Path() const;

private:
    std::string name_, summary_, description_;
    CLI::App* cli_ = nullptr;
};

// The words that call `app` as they are typed: "kmdta db import".
std::string CommandPath(const CLI::App& app);

// DB of a database command.
struct DatabaseArgument {
    std::string help = "die Datenbankdatei des Hosts";
    bool mustExist = true;  // checked while parsing: a usage error when it does not
};

// A command on one host database: DB is its first argument. It checks what it needs before
// the file is opened (Prepare), opens the database once (a file that cannot be opened is
// reported through OpenFailed) and hands it to ExecuteWithDatabase.
class DatabaseCommand : public Command {
protected:
    DatabaseCommand(std::string name, std::string summary, std::string description,
                    DatabaseArgument argument = {});

    // Adds DB.
    void AddSharedOptions(CLI::App& cli) override;
    // Argument checks and set-up before the database is opened: the exit status to stop
    // with, or nothing to go on.
    virtual std::optional<int> Prepare() { return std::nullopt; }
    virtual int ExecuteWithDatabase(host::Application& app) = 0;
    virtual int OpenFailed(const std::string& reason) { return Aborted(reason); }

    const std::string& File() const { return file_; }
    // DB as messages show it: a password in a server's address as "***".
    std::string ShownFile() const;
    hostdb::OpenOptions& OpenWith() { return open_; }

private:
    int Execute() final;

    DatabaseArgument argument_;
    std::string file_;
    hostdb::OpenOptions open_;
};

// Commands under a common name, like "kmdta db create": a subcommand with subcommands.
struct CommandGroup {
    std::string name, summary, description, footer;
    std::vector<std::unique_ptr<Command>> commands;
};

}  // namespace kmdta::app
