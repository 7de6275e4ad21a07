/*
 * Registers db add-table. Prepare turns each NAME:TYPE[=DEFAULT] argument into a FieldSpec before
 * the database is used. ExecuteWithDatabase then passes the table name, the fields and the
 * optional display text to hostdb::AddTable. A malformed argument stops the run with status 2.
 */
#include <iostream>

#include "commands/db/DbCommands.h"
#include "hostdb/HostDb.h"

namespace kmdta::app::db {
namespace {

// kmdta db add-table DB TABLE FIELD:TYPE[=DEFAULT]... [--display TEXT]
class AddTable : public DbCommand {
public:
    AddTable()
        : DbCommand("add-table", "eine Tabelle mit ihren Feldern anlegen (NAME:TYP[=VORGABE])",
                    "Einer Datenbank eine Tabelle hinzufügen. Jedes Feld ist NAME:TYP oder "
                    "NAME:TYP=VORGABE; Typen: text, number, currency, date, boolean.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "der Name der neuen Tabelle")->required();
        cli.add_option("FIELD", specs_, "NAME:TYP[=VORGABE]")->required();
        cli.add_option("--display", display_, "der Text, den der Host für die Tabelle zeigt");
    }

    std::optional<int> Prepare() override {
        for (const auto& s : specs_) {
            const auto colon = s.find(':');
            // A missing colon, or one in first place that would leave the name empty, is refused.
            if (colon == std::string::npos || colon == 0) {
                Fail("'" + s + "' is not NAME:TYPE[=DEFAULT]");
                return 2;
            }
            // The '=' is searched for only from the colon on, so an '=' before the colon stays
            // part of the name.
            const auto eq = s.find('=', colon);
            hostdb::FieldSpec f;
            f.name = s.substr(0, colon);
            // For example, "Betrag:currency=0" gives name Betrag, type currency and default "0".
            // "Notiz:text" gives no default, and "Notiz:" passes an empty type on.
            f.type =
                s.substr(colon + 1, eq == std::string::npos ? std::string::npos : eq - colon - 1);
            if (eq != std::string::npos) f.defaultValue = s.substr(eq + 1);
            fields_.push_back(std::move(f));
        }
        return std::nullopt;
    }

    int ExecuteWithDatabase(host::Application& app) override {
        hostdb::AddTable(app, table_, fields_, display_);
        std::cout << "Added table " << table_ << " with " << fields_.size() << " fields\n";
        return 0;
    }

    std::string table_, display_;
    std::vector<std::string> specs_;
    std::vector<hostdb::FieldSpec> fields_;
};

}  // namespace

std::unique_ptr<Command> AddTableCommand() { return std::make_unique<AddTable>(); }

}  // namespace kmdta::app::db
