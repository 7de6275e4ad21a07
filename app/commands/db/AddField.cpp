/*
 * Registers db add-field. It checks that the table exists, hands the name, type and optional
 * default, all filled straight from the options as a FieldSpec, to hostdb::AddField, and confirms
 * on stdout. The type text is passed on exactly as given; this command does not check it.
 */
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {
namespace {

// kmdta db add-field DB TABLE NAME TYPE [--default VALUE]
class AddField : public DbCommand {
public:
    AddField()
        : DbCommand("add-field", "einer Tabelle ein Feld anfügen (NAME TYP)",
                    "Fügt einer Tabelle ein Feld hinter ihrem letzten an. Typen: text, number, "
                    "currency, date, boolean. Die Vorgabe (--default) gilt für neue Datensätze; "
                    "in den vorhandenen bleibt das Feld leer, bis kmdta db update es setzt.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "die Tabelle")->required();
        cli.add_option("NAME", field_.name, "der Name des neuen Feldes")->required();
        cli.add_option("TYPE", field_.type, "text, number, currency, date oder boolean")
            ->required();
        cli.add_option("--default", field_.defaultValue, "Vorgabewert für neue Datensätze");
    }

    int ExecuteWithDatabase(host::Application& app) override {
        // A missing table is reported through NoSuchTable before hostdb::AddField is called.
        if (!app.GetDatabase().GetTables().Exists(table_)) return NoSuchTable(table_);
        hostdb::AddField(app, table_, field_);
        // The confirmation is printed only after hostdb::AddField returns.
        std::cout << "Feld " << field_.name << " (" << field_.type << ") an " << table_
                  << " angefügt.\n";
        return 0;
    }

    std::string table_;
    hostdb::FieldSpec field_;
};

}  // namespace

std::unique_ptr<Command> AddFieldCommand() { return std::make_unique<AddField>(); }

}  // namespace kmdta::app::db
