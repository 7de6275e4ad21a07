#include <iostream>

#include "commands/db/DbCommands.h"

namespace kmdta::app::db {
namespace {

// kmdta db tables DB: every table with its display text, number of records and whether it
// carries a table setting.
class Tables : public DbCommand {
public:
    Tables()
        : DbCommand("tables", "die Tabellen: Anzeigetext, Datensätze, Einstellung",
                    "Die Tabellen einer Datenbank auflisten: Name, Anzeigetext, Datensätze, "
                    "Einstellung.") {}

private:
    int ExecuteWithDatabase(host::Application& app) override {
        auto& tables = app.GetDatabase().GetTables();
        std::cout << "Tabelle | Anzeige | Datensätze | Tabelleneinstellung\n";
        for (int i = 0; i < tables.Count(); ++i) {
            auto t = tables.Item(i);
            const bool setting = t->GetProperties().Exists("KMDTA_SettingXML");
            std::cout << t->Name() << " | " << t->DisplayText(0) << " | " << t->RecordCount()
                      << " | " << (setting ? "ja" : "-") << "\n";
        }
        std::cout << "Felder einer Tabelle: kmdta db fields " << ShownFile() << " TABELLE\n";
        return 0;
    }
};

}  // namespace

std::unique_ptr<Command> TablesCommand() { return std::make_unique<Tables>(); }

}  // namespace kmdta::app::db
