#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {

// kmdta db add-index DB TABLE NAME FIELD...
int AddIndex(int argc, char** argv) {
    CLI::App cli("Add a named index (an ordering by the given fields) to a table.",
                 "kmdta db add-index");
    std::string file, table, name;
    std::vector<std::string> fields;
    cli.add_option("DB", file, "the database file")->required();
    cli.add_option("TABLE", table, "the table")->required();
    cli.add_option("NAME", name, "the index's name")->required();
    cli.add_option("FIELD", fields, "the key fields, most significant first")->required();
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;
    return WithDatabase("add-index", file, [&](host::Application& app) {
        hostdb::AddIndex(app, table, name, fields);
        std::cout << "Added index " << name << " to " << table << "\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
