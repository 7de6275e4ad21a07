#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {

// kmdta db fields DB TABLE: the fields with type and default, then the indexes.
int Fields(int argc, char** argv) {
    CLI::App cli("List the fields (name, type, default) and indexes of a table.",
                 "kmdta db fields");
    std::string file, table;
    cli.add_option("DB", file, "the database file")->required();
    cli.add_option("TABLE", table, "the table")->required();
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;

    return WithDatabase("fields", file, [&](host::Application& app) {
        auto& tables = app.GetDatabase().GetTables();
        if (!tables.Exists(table))
            return Fail("fields", "Die Tabelle '" + table + "' gibt es nicht (kmdta db tables " +
                                      file + " zeigt die Tabellen).");
        auto t = tables.Item(table);
        const auto types = hostdb::FieldTypes(app, t->Name());
        const auto defaults = hostdb::FieldDefaults(app, t->Name());
        std::cout << "Tabelle " << t->Name() << " (" << t->RecordCount() << " Datensätze)\n"
                  << "Feld | Typ | Vorgabe\n";
        auto& fields = t->GetFields();
        for (int i = 0; i < fields.Count(); ++i)
            std::cout << fields.Item(i).Name() << " | " << types[static_cast<size_t>(i)] << " | "
                      << defaults[static_cast<size_t>(i)] << "\n";
        const auto indexes = hostdb::IndexNames(app, t->Name());
        if (indexes.empty()) std::cout << "Indizes: keine\n";
        for (const auto& ix : indexes) {
            std::cout << "Index " << ix << ":";
            for (const auto& f : hostdb::IndexFields(app, t->Name(), ix)) std::cout << " " << f;
            std::cout << "\n";
        }
        return 0;
    });
}

}  // namespace kmdta::app::db
