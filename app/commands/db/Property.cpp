#include <CLI/CLI.hpp>
#include <iostream>

#include "commands/db/DbCommands.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {

// kmdta db property DB NAME [VALUE] [--table T | --private | --var [--protected]]
int Property(int argc, char** argv) {
    CLI::App cli(
        "Show or set a named value: a database property (default), a table property "
        "(--table), a private property of the current user (--private) or a "
        "persistent variable of the parser (--var).",
        "kmdta db property");
    std::string file, name, value, table;
    bool isPrivate = false, isVar = false, isProtected = false;
    cli.add_option("DB", file, "the database file")->required();
    cli.add_option("NAME", name, "the name (properties: at most 30 characters)")->required();
    auto* valueOpt = cli.add_option("VALUE", value, "the new value; without it the value is shown");
    auto* tableOpt = cli.add_option("--table", table, "a property of this table");
    auto* privateOpt = cli.add_flag("--private", isPrivate, "a private property");
    auto* varOpt = cli.add_flag("--var", isVar, "a persistent variable");
    cli.add_flag("--protected", isProtected, "with --var and VALUE: mark the variable Protected")
        ->needs(varOpt)
        ->needs(valueOpt);
    tableOpt->excludes(privateOpt)->excludes(varOpt);
    privateOpt->excludes(varOpt);
    if (auto stop = ParseArgs(cli, argc, argv)) return *stop;
    const bool set = valueOpt->count() > 0;

    return WithDatabase("property", file, [&](host::Application& app) {
        auto& db = app.GetDatabase();
        if (isVar) {
            auto& vars = db.GetParser().GetPersistVars();
            if (!set) {
                std::cout << vars.Item(name).Value().ToText() << "\n";
                return 0;
            }
            try {
                vars.Item(name).SetValue(value);
            } catch (const host::AutomationError& e) {
                if (e.number() != host::err::ItemNotFound) throw;
                vars.Add(name, value);
            }
            if (isProtected) hostdb::SetVariableProtected(app, name, true);
            return 0;
        }
        host::TablePtr owner;
        if (!table.empty()) owner = db.GetTables().Item(table);
        host::Properties& props =
            owner ? owner->GetProperties()
                  : (isPrivate ? db.GetPrivateProperties() : db.GetProperties());
        if (!set) {
            std::cout << props.Item(name).Value().ToText() << "\n";
            return 0;
        }
        if (props.Exists(name))
            props.Item(name).SetValue(value);
        else
            props.Add(name, value);
        return 0;
    });
}

}  // namespace kmdta::app::db
