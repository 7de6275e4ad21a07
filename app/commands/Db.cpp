// kmdta db: the host's own administration, one subcommand per file in commands/db/.
#include "commands/Commands.h"
#include "commands/db/DbCommands.h"

namespace kmdta::app {

CommandGroup DbCommands() {
    CommandGroup group;
    group.name = "db";
    group.summary = "the host's own administration (create, add-table, import, ...)";
    group.description =
        "The host's own administration: tables, records, named values, company data.";
    group.footer = "kmdta db SUBCOMMAND --help shows the arguments of a subcommand.";
    for (auto make :
         {db::CreateCommand, db::AddTableCommand, db::AddIndexCommand, db::AddFieldCommand,
          db::TablesCommand, db::FieldsCommand, db::ImportCommand, db::UpdateCommand,
          db::DeleteCommand, db::ExportCommand, db::PropertyCommand, db::CompanyCommand})
        group.commands.push_back(make());
    return group;
}

}  // namespace kmdta::app
