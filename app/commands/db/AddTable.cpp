#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {

// kmdta db add-table DB TABLE FIELD:TYPE[=DEFAULT]... [--display TEXT]
int AddTable(int argc, char** argv) {
    CLI::App cli(
        "Add a table to a host database. Each field is NAME:TYPE or "
        "NAME:TYPE=DEFAULT; types: text, number, currency, date, boolean.",
        "kmdta db add-table");
    std::string file, table, display;
    std::vector<std::string> specs;
    cli.add_option("DB", file, "the database file")->required();
    cli.add_option("TABLE", table, "the new table's name")->required();
    cli.add_option("FIELD", specs, "NAME:TYPE[=DEFAULT]")->required();
    cli.add_option("--display", display, "the text the host shows for the table");
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;

    std::vector<hostdb::FieldSpec> fields;
    for (const auto& s : specs) {
        const auto colon = s.find(':');
        if (colon == std::string::npos || colon == 0) {
            std::cerr << "kmdta db add-table: '" << s << "' is not NAME:TYPE[=DEFAULT]\n";
            return 2;
        }
        const auto eq = s.find('=', colon);
        hostdb::FieldSpec f;
        f.name = s.substr(0, colon);
        f.type = s.substr(colon + 1, eq == std::string::npos ? std::string::npos : eq - colon - 1);
        if (eq != std::string::npos) f.defaultValue = s.substr(eq + 1);
        fields.push_back(std::move(f));
    }
    return WithDatabase("add-table", file, [&](host::Application& app) {
        hostdb::AddTable(app, table, fields, display);
        std::cout << "Added table " << table << " with " << fields.size() << " fields\n";
        return 0;
    });
}

}  // namespace kmdta::app::db
