#include <iostream>

#include "commands/db/DbCommands.h"
#include "host/AutomationError.h"

namespace kmdta::app::db {
namespace {

// kmdta db delete DB TABLE (--filter EXPRESSION | --all)
class Delete : public DbCommand {
public:
    Delete()
        : DbCommand("delete", "die Datensätze einer Tabelle löschen (--filter oder --all)",
                    "Die Datensätze einer Tabelle löschen, für die ein Ausdruck wahr ist "
                    "(--filter), oder alle (--all).") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "die Tabelle")->required();
        filterOption_ =
            cli.add_option("--filter", filter_,
                           "Ausdruck des Hosts, z. B. 'KMDTA_Lastschriften->ZAHLER = \"Meier\"'");
        auto* allOption = cli.add_flag("--all", all_, "jeden Datensatz der Tabelle löschen");
        filterOption_->excludes(allOption);
    }

    std::optional<int> Prepare() override {
        if (all_ || filterOption_->count()) return std::nullopt;
        Fail("Geben Sie --filter AUSDRUCK oder --all an.");
        return 2;
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto& db = app.GetDatabase();
        if (!db.GetTables().Exists(table_)) return NoSuchTable(table_);
        auto t = db.GetTables().Item(table_);
        host::RequestPtr request;
        try {
            request = db.GetParser().CreateRequest(all_ ? std::string("True") : filter_);
        } catch (const host::AutomationError& e) {
            return Fail("Der Filter ist fehlerhaft: " + e.description() + "; nichts gelöscht.");
        }
        const long before = t->RecordCount();
        db.BeginTransaction();
        try {
            t->DeleteRecords(*request);
        } catch (...) {
            db.RollbackTransaction();
            throw;
        }
        db.CommitTransaction();
        std::cout << (before - t->RecordCount()) << " Datensätze aus " << t->Name()
                  << " gelöscht.\n";
        return 0;
    }

    std::string table_, filter_;
    bool all_ = false;
    CLI::Option* filterOption_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> DeleteCommand() { return std::make_unique<Delete>(); }

}  // namespace kmdta::app::db
