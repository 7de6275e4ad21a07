#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"

namespace kmdta::app::db {

// kmdta db tables DB: every table with its display text, number of records and whether it
// carries a table setting.
int Tables(int argc, char** argv) {
    CLI::App cli("List the tables of a host database: name, display text, records, setting.",
                 "kmdta db tables");
    std::string file;
    cli.add_option("DB", file, "the database file")->required();
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;

    return WithDatabase("tables", file, [&](host::Application& app) {
        auto& tables = app.GetDatabase().GetTables();
        std::cout << "Tabelle | Anzeige | Datensätze | Tabelleneinstellung\n";
        for (int i = 0; i < tables.Count(); ++i) {
            auto t = tables.Item(i);
            const bool setting = t->GetProperties().Exists("KMDTA_SettingXML");
            std::cout << t->Name() << " | " << t->DisplayText(0) << " | " << t->RecordCount()
                      << " | " << (setting ? "ja" : "-") << "\n";
        }
        std::cout << "Felder einer Tabelle: kmdta db fields " << file << " TABELLE\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
