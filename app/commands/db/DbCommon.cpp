/*
 * Helpers shared by the db subcommands. They map CLI11 parse outcomes to exit statuses, print one
 * uniform error line on stderr, and open a database with database rights, turning any thrown error
 * into status 1.
 */
#include <exception>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {

std::optional<int> ParseArgs(CLI::App& cli, int argc, char** argv) {
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        cli.exit(e);
        // cli.exit prints any other parse error, which is then reported as usage status 2.
        return 2;
    }
    return std::nullopt;
}

int Fail(const std::string& command, const std::string& message) {
    std::cerr << "kmdta db " << command << ": " << message << "\n";
    return 1;
}

int WithDatabase(const std::string& command, const std::string& file,
                 const std::function<int(host::Application&)>& work) {
    try {
        auto app = hostdb::OpenApplication(file, {.databaseRights = true});
        return work(*app);
    } catch (const host::AutomationError& e) {
        return Fail(command, e.description());
    } catch (const std::exception& e) {
        return Fail(command, e.what());
    }
}

}  // namespace kmdta::app::db
