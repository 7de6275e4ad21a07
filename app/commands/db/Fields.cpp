/*
 * Lists one table: its name and record count, one line per field with type and default, then each
 * index with its fields. Types and defaults come from hostdb as lists in field order and are read
 * at the same position i as the field.
 */
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {
namespace {

// kmdta db fields DB TABLE: the fields with type and default, then the indexes.
class Fields : public DbCommand {
public:
    Fields()
        : DbCommand("fields", "die Felder und Indizes einer Tabelle",
                    "Die Felder (Name, Typ, Vorgabe) und Indizes einer Tabelle auflisten.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "die Tabelle")->required();
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto& tables = app.GetDatabase().GetTables();
        // A missing table gives status 1, with a pointer to "kmdta db tables".
        if (!tables.Exists(table_)) return NoSuchTable(table_);
        auto t = tables.Item(table_);
        const auto types = hostdb::FieldTypes(app, t->Name());
        const auto defaults = hostdb::FieldDefaults(app, t->Name());
        std::cout << "Tabelle " << t->Name() << " (" << t->RecordCount() << " Datensätze)\n"
                  << "Feld | Typ | Vorgabe\n";
        auto& fields = t->GetFields();
        for (int i = 0; i < fields.Count(); ++i)
            std::cout << fields.Item(i).Name() << " | " << types[static_cast<size_t>(i)] << " | "
                      << defaults[static_cast<size_t>(i)] << "\n";
        const auto indexes = hostdb::IndexNames(app, t->Name());
        // The "keine" line appears only when there are no indexes; otherwise each index gets a
        // line "Index NAME: FIELD FIELD ...".
        if (indexes.empty()) std::cout << "Indizes: keine\n";
        for (const auto& ix : indexes) {
            std::cout << "Index " << ix << ":";
            for (const auto& f : hostdb::IndexFields(app, t->Name(), ix)) std::cout << " " << f;
            std::cout << "\n";
        }
        return 0;
    }

    std::string table_;
};

}  // namespace

std::unique_ptr<Command> FieldsCommand() { return std::make_unique<Fields>(); }

}  // namespace kmdta::app::db
