/*
 * Implements "kmdta db update", which sets fields in the records a filter accepts, or in every
 * record with --all. Prepare splits each FELD=WERT into an Assignment before the database opens.
 * Before anything changes, ExecuteWithDatabase converts every value to its field's type, compiles
 * the filter and rejects a filter that reads other tables. Matching collects the object ids first,
 * and all changes are written in one transaction, so either all records change or none do.
 */
#include <iostream>
#include <set>

#include "commands/db/DbCommands.h"
#include "host/AutomationError.h"
#include "hostdb/HostDb.h"
#include "hostdb/Names.h"
#include "hostdb/collect/Collect.h"

namespace kmdta::app::db {
namespace {

// text is the value as given after '='; value is filled in by CheckAssignments.
struct Assignment {
    std::string field, text;
    host::Variant value;  // converted to the field's type
};

// kmdta db update DB TABLE (--filter AUSDRUCK | --all) FELD=WERT...
class Update : public DbCommand {
public:
    Update()
        : DbCommand("update", "Felder der Datensätze ändern, für die ein Filter wahr ist",
                    "Setzt in den Datensätzen einer Tabelle, für die der Filter wahr ist (oder in "
                    "allen mit --all), die Felder auf die angegebenen Werte (FELD=WERT). Der Host "
                    "wandelt jeden Wert in den Typ des Feldes (ein Datum als TT.MM.JJJJ, einen "
                    "Betrag wie 12,50); FELD= leert das Feld. Ein unbekanntes Feld, ein Wert, den "
                    "der Typ des Feldes nicht annimmt, oder ein Filter, der für einen Datensatz "
                    "nicht auswertbar ist, ändert nichts: alle Änderungen gelten zusammen oder "
                    "keine.") {}

private:
    void AddOptions(CLI::App& cli) override {
        cli.add_option("TABLE", table_, "die Tabelle")->required();
        cli.add_option("ASSIGNMENT", specs_, "FELD=WERT (mehrfach)")->required();
        records_.AddTo(cli, "'Mitglieder->Mitgliedsnummer = \"1042\"'", "ändern");
    }

    std::optional<int> Prepare() override {
        if (!records_.Given()) {
            Fail(RecordChoice::kMissing);
            return 2;
        }
        std::set<std::string> seen;
        for (const auto& s : specs_) {
            const auto eq = s.find('=');
            // Split at the first '=', so "Text=a=b" sets Text to "a=b" and "Text=" sets the empty
            // text; a leading '=' leaves no field name.
            if (eq == std::string::npos || eq == 0) {
                Fail("'" + s + "' ist nicht FELD=WERT");
                return 2;
            }
            Assignment a{s.substr(0, eq), s.substr(eq + 1), {}};
            // Names are compared after hostdb::Fold, so two spellings that fold alike count as the
            // same field and stop the command.
            if (!seen.insert(hostdb::Fold(a.field)).second) {
                Fail("Das Feld '" + a.field + "' ist doppelt angegeben");
                return 2;
            }
            assignments_.push_back(std::move(a));
        }
        return std::nullopt;
    }

    int ExecuteWithDatabase(host::Application& app) override {
        auto& db = app.GetDatabase();
        if (!db.GetTables().Exists(table_)) return NoSuchTable(table_);
        auto t = db.GetTables().Item(table_);
        // All values are converted before the filter is compiled, so a wrong value stops the
        // command with status 2 and nothing changed.
        if (auto problem = CheckAssignments(app, *t); !problem.empty()) {
            Fail(problem + " Es wurde nichts geändert.");
            return 2;
        }
        host::RequestPtr filter;
        try {
            filter = db.GetParser().CreateRequest(records_.Expression());
        } catch (const host::AutomationError& e) {
            Fail("Der Filter ist fehlerhaft: " + e.description() + "; nichts geändert.");
            return 2;
        }
        // Another table's current record would be an accident of the moment.
        const auto others =
            hostdb::collect::UnlinkedTables({.table = t->Name()}, {.filter = records_.Filter()});
        if (!others.empty()) {
            Fail("Der Filter liest die Tabelle '" + others.front() + "'; er darf nur Felder von '" +
                 t->Name() + "' lesen. Es wurde nichts geändert.");
            return 2;
        }
        long matched = 0, changed = 0;
        db.BeginTransaction();
        try {
            for (const auto& oid : Matching(*t, *filter)) {
                ++matched;
                t->GotoOid(oid);
                auto& fields = t->GetFields();
                bool differs = false;
                for (const auto& a : assignments_) {
                    auto& f = fields.Item(a.field);
                    // Fields that already hold the value are skipped, and a record with no
                    // difference is not written. If 5 records match and 2 already hold the values,
                    // the output is "3 Datensätze ... geändert (5 passten zum Filter, 2 hatten die
                    // Werte schon)".
                    if (f.Value() == a.value) continue;
                    f.SetValue(a.value);
                    differs = true;
                }
                if (!differs) continue;
                t->Write();
                ++changed;
            }
        } catch (...) {
            // Any error, including one raised by Matching, undoes every write and is passed on.
            db.RollbackTransaction();
            throw;
        }
        db.CommitTransaction();
        std::cout << changed << " Datensätze in " << t->Name() << " geändert";
        if (matched != changed)
            std::cout << " (" << matched << " passten zum Filter, " << (matched - changed)
                      << " hatten die Werte schon)";
        std::cout << ".\n";
        return 0;
    }

    // The fields exist and take their values: the problem, or the empty text.
    std::string CheckAssignments(host::Application& app, host::Table& t) {
        const auto types = hostdb::FieldTypes(app, t.Name());
        auto& fields = t.GetFields();
        for (auto& a : assignments_) {
            if (!fields.Exists(a.field))
                return "Die Tabelle '" + t.Name() + "' hat kein Feld '" + a.field +
                       "' (kmdta db fields " + ShownFile() + " " + t.Name() + " zeigt die Felder).";
            try {
                a.value = hostdb::ConvertForField(app, t.Name(), a.field, a.text);
            } catch (const host::AutomationError&) {
                // Finds the field's position by comparing folded names, so the message shows the
                // stored spelling and the type at that index of types.
                int pos = 0;
                while (hostdb::Fold(fields.Item(pos).Name()) != hostdb::Fold(a.field)) ++pos;
                return "Der Wert '" + a.text + "' passt nicht in das Feld '" + t.Name() + "->" +
                       fields.Item(pos).Name() + "' (Typ " + types[static_cast<size_t>(pos)] + ").";
            }
        }
        return {};
    }

    // The records for which the filter is true, found before the first one changes.
    static std::vector<std::string> Matching(host::Table& t, host::Request& filter) {
        std::vector<std::string> oids;
        // An empty index name walks the records in order of entry, as export does without --index.
        t.SetIndex("");
        for (t.GoTop(); !t.Eof(); t.Skip(1)) {
            bool take = false;
            try {
                take = filter.Evaluate().ToBool();
            } catch (const host::AutomationError& e) {
                // Rethrown with the same number and source, so the message carries the record's
                // oid along with the host's description.
                throw host::AutomationError(e.number(), e.source(),
                                            "Der Filter ist für den Datensatz " + t.Oid() +
                                                " nicht auswertbar: " + e.description() +
                                                "; nichts geändert.");
            }
            if (take) oids.push_back(t.Oid());
        }
        return oids;
    }

    std::string table_;
    RecordChoice records_;
    std::vector<std::string> specs_;
    std::vector<Assignment> assignments_;
};

}  // namespace

std::unique_ptr<Command> UpdateCommand() { return std::make_unique<Update>(); }

}  // namespace kmdta::app::db
