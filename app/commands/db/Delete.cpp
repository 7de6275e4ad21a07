/*
 * Implements "kmdta db delete". Prepare insists on --filter or --all before the database is
 * opened. ExecuteWithDatabase then checks the table, compiles the host expression and deletes the
 * matching records inside one transaction, reporting how many went.
 */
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
        records_.AddTo(cli, "'KMDTA_Lastschriften->ZAHLER = \"Meier\"'", "löschen");
    }

    std::optional<int> Prepare() override {
        // Without either choice, the command stops with usage status 2 and the database is never
        // opened.
        if (records_.Given()) return std::nullopt;
        Fail(RecordChoice::kMissing);
        return 2;
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto& db = app.GetDatabase();
        if (!db.GetTables().Exists(table_)) return NoSuchTable(table_);
        auto t = db.GetTables().Item(table_);
        host::RequestPtr request;
        try {
            // Compiled before the transaction begins, so a faulty filter leaves the table
            // untouched.
            request = db.GetParser().CreateRequest(records_.Expression());
        } catch (const host::AutomationError& e) {
            return Fail("Der Filter ist fehlerhaft: " + e.description() + "; nichts gelöscht.");
        }
        // The count is taken before and after: 120 records before and 117 after prints "3
        // Datensätze ... gelöscht".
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

    std::string table_;
    RecordChoice records_;
};

}  // namespace

std::unique_ptr<Command> DeleteCommand() { return std::make_unique<Delete>(); }

}  // namespace kmdta::app::db
