#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {
namespace {

// kmdta db add-index DB TABLE NAME FIELD...
class AddIndex : public DbCommand {
public:
    AddIndex()
        : DbCommand("add-index", "add a named index (an ordering by fields) to a table",
                    "Add a named index (an ordering by the given fields) to a table.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "the table")->required();
        cli.add_option("NAME", name_, "the index's name")->required();
        cli.add_option("FIELD", fields_, "the key fields, most significant first")->required();
    }

    int ExecuteWithDatabase(host::Application& app) override {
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
