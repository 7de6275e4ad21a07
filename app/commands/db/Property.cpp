#include <iostream>

#include "commands/db/DbCommands.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {
namespace {

// kmdta db property DB NAME [VALUE] [--table T | --private | --var [--protected]]
class Property : public DbCommand {
public:
    Property()
        : DbCommand("property", "show or set a property or a persistent variable",
                    "Show or set a named value: a database property (default), a table "
                    "property (--table), a private property of the current user (--private) or "
                    "a persistent variable of the parser (--var).") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("NAME", name_, "the name (properties: at most 30 characters)")->required();
        valueOption_ =
            cli.add_option("VALUE", value_, "the new value; without it the value is shown");
        auto* tableOpt = cli.add_option("--table", table_, "a property of this table");
        auto* privateOpt = cli.add_flag("--private", isPrivate_, "a private property");
        auto* varOpt = cli.add_flag("--var", isVar_, "a persistent variable");
        cli.add_flag("--protected", isProtected_,
                     "with --var and VALUE: mark the variable Protected")
            ->needs(varOpt)
            ->needs(valueOption_);
        tableOpt->excludes(privateOpt)->excludes(varOpt);
        privateOpt->excludes(varOpt);
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto& db = app.GetDatabase();
        const bool set = valueOption_->count() > 0;
        if (isVar_) {
            auto& vars = db.GetParser().GetPersistVars();
            if (!set) {
                std::cout << vars.Item(name_).Value().ToText() << "\n";
                return 0;
            }
            try {
                vars.Item(name_).SetValue(value_);
            } catch (const host::AutomationError& e) {
                if (e.number() != host::err::ItemNotFound) throw;
                vars.Add(name_, value_);
            }
            if (isProtected_) hostdb::SetVariableProtected(app, name_, true);
            return 0;
        }
        host::TablePtr owner;
        if (!table_.empty()) owner = db.GetTables().Item(table_);
        host::Properties& props =
            owner ? owner->GetProperties()
                  : (isPrivate_ ? db.GetPrivateProperties() : db.GetProperties());
        if (!set) {
            std::cout << props.Item(name_).Value().ToText() << "\n";
            return 0;
        }
        if (props.Exists(name_))
            props.Item(name_).SetValue(value_);
        else
            props.Add(name_, value_);
        return 0;
    }

    std::string name_, value_, table_;
    bool isPrivate_ = false, isVar_ = false, isProtected_ = false;
    CLI::Option* valueOption_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> PropertyCommand() { return std::make_unique<Property>(); }

}  // namespace kmdta::app::db
