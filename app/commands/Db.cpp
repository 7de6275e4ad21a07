// kmdta db: the host's own administration, one subcommand per file in commands/db/.
#include "commands/Commands.h"
#include "commands/db/DbCommands.h"

namespace kmdta::app {

// Builds the "db" group; its name, summary, description and footer are German help texts.
CommandGroup DbCommands() {
    CommandGroup group;
    group.name = "db";
    group.summary = "die Verwaltung des Hosts (create, add-table, import, ...)";
    group.description =
        "Die Verwaltung des Hosts: Tabellen, Datensätze, benannte Werte, Firmendaten.";
    group.footer = "kmdta db UNTERBEFEHL --help zeigt die Argumente eines Unterbefehls.";
    // Each factory is called once, and the fresh commands are pushed in this order.
    for (auto make : {db::CreateCommand, db::AddTableCommand, db::AddIndexCommand,
                      db::AddFieldCommand, db::TablesCommand, db::FieldsCommand, db::ImportCommand,
                      db::UpdateCommand, db::DeleteCommand, db::ExportCommand, db::PropertyCommand,
                      db::CompanyCommand, db::CopyCommand})
        group.commands.push_back(make());
    return group;
}

}  // namespace kmdta::app
