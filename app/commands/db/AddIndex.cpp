/*
 * Registers db add-index. It hands the table, the index name and the key fields to
 * hostdb::AddIndex in the order given, the most significant field first, and confirms on stdout.
 * Unlike add-field, it does not check here that the table exists.
 */
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {
namespace {

// kmdta db add-index DB TABLE NAME FIELD...
class AddIndex : public DbCommand {
public:
    AddIndex()
        : DbCommand("add-index",
                    "einer Tabelle einen benannten Index (eine Sortierung nach Feldern) hinzufügen",
                    "Einer Tabelle einen benannten Index (eine Sortierung nach den angegebenen "
                    "Feldern) hinzufügen.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "die Tabelle")->required();
        cli.add_option("NAME", name_, "der Name des Index")->required();
        // FIELD takes all remaining positional values, at least one of them.
        cli.add_option("FIELD", fields_, "die Schlüsselfelder, das wichtigste zuerst")->required();
    }

    int ExecuteWithDatabase(host::Application& app) override {
        // Any failure, such as an unknown table or field, is left to hostdb::AddIndex.
        hostdb::AddIndex(app, table_, name_, fields_);
        std::cout << "Added index " << name_ << " to " << table_ << "\n";
        return 0;
    }

    std::string table_, name_;
    std::vector<std::string> fields_;
};

}  // namespace

std::unique_ptr<Command> AddIndexCommand() { return std::make_unique<AddIndex>(); }

}  // namespace kmdta::app::db
