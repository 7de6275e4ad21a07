/*
 * Implements "kmdta db property", which shows or sets one named value in one of four stores:
 * database properties, table properties, the current user's private properties or the parser's
 * persistent variables. At most one of --table, --private and --var may be given.
 * ExecuteWithDatabase picks the store and prints the value when VALUE is absent; otherwise it sets
 * the value, adding the name if it is new.
 */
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
        : DbCommand(
              "property", "eine Eigenschaft oder eine dauerhafte Variable zeigen oder setzen",
              "Einen benannten Wert zeigen oder setzen: eine Datenbank-Eigenschaft (Vorgabe), eine "
              "Tabellen-Eigenschaft (--table), eine private Eigenschaft des aktuellen Benutzers "
              "(--private) oder eine dauerhafte Variable des Parsers (--var).") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("NAME", name_, "der Name (Eigenschaften: höchstens 30 Zeichen)")->required();
        valueOption_ =
            cli.add_option("VALUE", value_, "der neue Wert; ohne ihn wird der Wert gezeigt");
        auto* tableOpt = cli.add_option("--table", table_, "eine Eigenschaft dieser Tabelle");
        auto* privateOpt = cli.add_flag("--private", isPrivate_, "eine private Eigenschaft");
        auto* varOpt = cli.add_flag("--var", isVar_, "eine dauerhafte Variable");
        // --protected needs both --var and a VALUE, since a variable is marked protected only
        // after it has been set.
        cli.add_flag("--protected", isProtected_,
                     "mit --var und VALUE: die Variable als geschützt markieren")
            ->needs(varOpt)
            ->needs(valueOption_);
        tableOpt->excludes(privateOpt)->excludes(varOpt);
        privateOpt->excludes(varOpt);
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto& db = app.GetDatabase();
        // Decided by whether VALUE was given at all, so an explicit empty VALUE still sets the
        // value.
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
                // Only a missing variable leads to Add; any other host error is passed on.
                if (e.number() != host::err::ItemNotFound) throw;
                vars.Add(name_, value_);
            }
            if (isProtected_) hostdb::SetVariableProtected(app, name_, true);
            return 0;
        }
        host::TablePtr owner;
        if (!table_.empty()) owner = db.GetTables().Item(table_);
        // With --table the table's properties are used; otherwise --private picks the private
        // properties, and the database's own properties are the default.
        host::Properties& props =
            owner ? owner->GetProperties()
                  : (isPrivate_ ? db.GetPrivateProperties() : db.GetProperties());
        if (!set) {
            std::cout << props.Item(name_).Value().ToText() << "\n";
            return 0;
        }
        // Existing names are overwritten and new ones are added, so setting works the same way for
        // both.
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
