// The subcommands of "kmdta db": the host's own administration, one file each. They open
// DB with database rights; an error is reported as "kmdta db <subcommand>: <description>"
// with status 1.
#pragma once

#include <memory>
#include <string>

#include "Command.h"

namespace kmdta::app::db {

class DbCommand : public DatabaseCommand {
protected:
    DbCommand(std::string name, std::string summary, std::string description)
        : DatabaseCommand(std::move(name), std::move(summary), std::move(description),
                          {.help = "die Datenbankdatei", .mustExist = false}) {
        OpenWith().databaseRights = true;
    }

    // A table the database does not have; returns 1.
    int NoSuchTable(const std::string& table) const {
        return Fail("Die Tabelle '" + table + "' gibt es nicht (kmdta db tables " + ShownFile() +
                    " zeigt die Tabellen).");
    }
};

// The records a command acts on: those a host expression accepts (--filter), or every one
// (--all); one of the two must be given, never both.
class RecordChoice {
public:
    // `example`: a filter for the help text; `verb`: what happens to every record with --all.
    void AddTo(CLI::App& cli, const std::string& example, const std::string& verb) {
        filterOption_ = cli.add_option("--filter", filter_, "Ausdruck des Hosts, z. B. " + example);
        filterOption_->excludes(cli.add_flag("--all", all_, "jeden Datensatz der Tabelle " + verb));
    }
    bool Given() const { return all_ || filterOption_->count(); }
    bool All() const { return all_; }
    // The filter given; empty with --all.
    std::string Filter() const { return all_ ? std::string() : filter_; }
    // The expression that accepts the chosen records.
    std::string Expression() const { return all_ ? std::string("True") : filter_; }

    static constexpr const char* kMissing = "Geben Sie --filter AUSDRUCK oder --all an.";

private:
    std::string filter_;
    bool all_ = false;
    CLI::Option* filterOption_ = nullptr;
};

std::unique_ptr<Command> CreateCommand();
std::unique_ptr<Command> AddTableCommand();
std::unique_ptr<Command> AddIndexCommand();
std::unique_ptr<Command> AddFieldCommand();
std::unique_ptr<Command> UpdateCommand();
std::unique_ptr<Command> TablesCommand();
std::unique_ptr<Command> FieldsCommand();
std::unique_ptr<Command> ImportCommand();
std::unique_ptr<Command> DeleteCommand();
std::unique_ptr<Command> ExportCommand();
std::unique_ptr<Command> PropertyCommand();
std::unique_ptr<Command> CompanyCommand();
std::unique_ptr<Command> CopyCommand();

}  // namespace kmdta::app::db
