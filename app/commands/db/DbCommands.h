// The subcommands of "kmdta db": the host's own administration, one file each. They open
// DB with database rights; an error is reported as "kmdta db <subcommand>: <description>"
// with status 1.
#pragma once

#include <memory>
#include <string>

#include "Command.h"

namespace kmdta::app::db {

class DbCommand : public DatabaseCommand {
protected:
    DbCommand(std::string name, std::string summary, std::string description)
        : DatabaseCommand(std::move(name), std::move(summary), std::move(description),
                          {.help = "die Datenbankdatei", .mustExist = false}) {
        OpenWith().databaseRights = true;
    }

    // A table the database does not have; returns 1.
    int NoSuchTable(const std::string& table) const {
        return Fail("Die Tabelle '" + table + "' gibt es nicht (kmdta db tables " + File() +
                    " zeigt die Tabellen).");
    }
};

std::unique_ptr<Command> CreateCommand();
std::unique_ptr<Command> AddTableCommand();
std::unique_ptr<Command> AddIndexCommand();
std::unique_ptr<Command> AddFieldCommand();
std::unique_ptr<Command> UpdateCommand();
std::unique_ptr<Command> TablesCommand();
std::unique_ptr<Command> FieldsCommand();
std::unique_ptr<Command> ImportCommand();
std::unique_ptr<Command> DeleteCommand();
std::unique_ptr<Command> ExportCommand();
std::unique_ptr<Command> PropertyCommand();
std::unique_ptr<Command> CompanyCommand();

}  // namespace kmdta::app::db
