/*
 * Runs each command through a fixed sequence. Register creates the CLI11 subcommand and adds the
 * shared options before the command's own, so they bind to members that parsing later fills. Run
 * calls Execute and turns any std::exception into an exit status through Aborted. For database
 * commands, Execute runs Prepare, opens the database with the options collected in open_, routes
 * an open error to OpenFailed, and only then calls ExecuteWithDatabase.
 */
#include "Command.h"

#include <exception>
#include <iostream>

#include "hostdb/PgConnection.h"

namespace kmdta::app {

Command::Command(std::string name, std::string summary, std::string description)
    : name_(std::move(name)), summary_(std::move(summary)), description_(std::move(description)) {}

CLI::App& Command::Register(CLI::App& parent) {
    cli_ = parent.add_subcommand(name_, description_);
    AddSharedOptions(*cli_);
    AddOptions(*cli_);
    return *cli_;
}

int Command::Run() {
    try {
        return Execute();
    } catch (const std::exception& e) {  // a host error's what() is its description
        // Without this catch an uncaught error would end the program instead of printing "path:
        // reason" and returning 1.
        return Aborted(e.what());
    }
}

int Command::Fail(const std::string& message) const {
    std::cerr << Path() << ": " << message << "\n";
    return 1;
}

// Before Register, cli_ is null and only the command's own name is shown.
std::string Command::Path() const { return cli_ ? CommandPath(*cli_) : name_; }

std::string CommandPath(const CLI::App& app) {
    std::string path = app.get_name();
    for (const CLI::App* up = app.get_parent(); up; up = up->get_parent())
        path = up->get_name() + " " + path;
    return path;
}

DatabaseCommand::DatabaseCommand(std::string name, std::string summary, std::string description,
                                 DatabaseArgument argument)
    : Command(std::move(name), std::move(summary), std::move(description)),
      argument_(std::move(argument)) {}

void DatabaseCommand::AddSharedOptions(CLI::App& cli) {
    auto* db = cli.add_option("DB", file_, argument_.help)->required();
    // A database on a server is checked when it is opened.
    if (argument_.mustExist)
        db->check(CLI::Validator(std::function<std::string(std::string&)>([](std::string& target) {
                                     // An empty string from a CLI11 validator means the value
                                     // passes, so server URIs skip the file-existence check and
                                     // are checked only when opened.
                                     return hostdb::IsServerUri(target) ? std::string()
                                                                        : CLI::ExistingFile(target);
                                 }),
                                 "FILE|postgresql://…"));
}

std::string DatabaseCommand::ShownFile() const { return hostdb::RedactedUri(file_); }

int DatabaseCommand::Execute() {
    // A status from Prepare stops the command before the database is touched.
    if (auto stop = Prepare()) return *stop;
    std::unique_ptr<host::Application> app;
    try {
        app = hostdb::OpenApplication(file_, open_);
    } catch (const std::exception& e) {
        return OpenFailed(e.what());
    }
    return ExecuteWithDatabase(*app);
}

}  // namespace kmdta::app
