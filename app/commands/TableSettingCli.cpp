/*
 * Implements the --show and --set paths of kmdta settings. A table's setting is one text property,
 * kSettingProperty, that SplitTableSetting turns into fields and JoinTableSetting joins back.
 * kPositions gives each field a short name, the dialog's caption and a Kind, and the Kind decides
 * how Check validates a value and whether Show prints the field. SetTableSettings validates every
 * change before writing anything, then needs database rights, and writes all changes in one
 * transaction that is rolled back on any exception.
 */
#include "commands/TableSettingCli.h"

#include <iostream>

#include "debitlist/TableSetting.h"

namespace kmdta::app {
namespace {

using namespace debitlist;

// TableName and Constant positions are never set by the user: SetTableSettings fills them itself,
// and Show hides the Constant ones.
enum class Kind { TableName, Constant, Expression, OptionalExpression, Field, LastUse };

struct Position {
    int pos;
    const char* name;     // short name for --set
    const char* caption;  // as the dialog shows it
    Kind kind;
};

// Find scans this table in order and returns the first entry whose number or short name matches.
const Position kPositions[] = {
    {posTable, "Tabelle", "aus Tabelle", Kind::TableName},
    {posZahler, "Zahler", "Zahlungspflichtiger", Kind::Expression},
    {posKontonummer, "Kontonummer", "(fest)", Kind::Constant},
    {posBLZ, "BLZ", "(fest)", Kind::Constant},
    {posBankname, "Bankname", "(fest)", Kind::Constant},
    {posBetrag, "Betrag", "Betrag", Kind::Expression},
    {posErsteZeile, "Zweck1", "Verwendungszweck1", Kind::Expression},
    {posZweitZeile, "Zweck2", "Verwendungszweck2", Kind::Expression},
    {posConfirmationField, "BestaetigungFeld",
     "Optional: \"Lastschrift/Überweisung wurde erstellt\" zurückschreiben im Feld", Kind::Field},
    {posConfirmation, "Bestaetigung", "... als (Wert)", Kind::OptionalExpression},
    {posIBAN, "IBAN", "IBAN", Kind::Expression},
    {posBIC, "BIC", "BIC", Kind::Expression},
    {posMandat, "Mandat", "Mandat  ($35)", Kind::Expression},
    {posBeschreibung, "Beschreibung", "[ optional Beschreibung]", Kind::OptionalExpression},
    {posArt, "Art", "Art  ($30)", Kind::Expression},
    {posTyp, "Typ", "Typ  ($13)", Kind::Expression},
    {posStatus, "Status", "Status  ($10)", Kind::Expression},
    {posUnterschrift, "Unterschrift", "Unterschrift (Date)", Kind::Expression},
    {posStartdatum, "Startdatum", "Startdatum (Date)", Kind::Expression},
    {posLetzteVerwendung, "LetzteVerwendung", "LetzteVerwendung (Date)", Kind::LastUse},
    {posAusfuehrungsdatum, "Ausfuehrungsdatum", "Vorbelegung für \"Ausführungsdatum\"",
     Kind::Expression},
};
// Checks the count only: changing kSettingFields without adjusting this table fails to compile.
static_assert(std::size(kPositions) == kSettingFields);

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower on a negative char value is undefined.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const Position* Find(const std::string& key) {
    for (const auto& p : kPositions)
        if (key == std::to_string(p.pos) || Lower(key) == Lower(p.name)) return &p;
    return nullptr;
}

void Show(host::Table& t) {
    auto& props = t.GetProperties();
    std::cout << "Tabelleneinstellung von " << t.Name() << ":\n";
    // A table without the property prints "(keine)" and none of the field lines.
    if (!props.Exists(kSettingProperty)) {
        std::cout << "  (keine)\n";
        return;
    }
    const auto f = SplitTableSetting(props.Item(kSettingProperty).Value().ToText());
    for (const auto& p : kPositions) {
        if (p.kind == Kind::Constant) continue;
        const auto i = static_cast<size_t>(p.pos);
        // A leading space pads one-digit positions so that numbers 0..20 line up.
        std::cout << "  " << (p.pos < 10 ? " " : "") << p.pos << " " << p.name << " (" << p.caption
                  << "): " << (i < f.size() ? f[i] : "<fehlt>") << "\n";
    }
    if (f.size() != kSettingFields)
        std::cout << "  Die Einstellung hat " << f.size() << " statt 21 Felder.\n";
}

// Empty when `value` may stand at the position, else the reason.
std::string Check(host::Database& db, host::Table& t, const Position& p, const std::string& value) {
    switch (p.kind) {
        case Kind::TableName:
        case Kind::Constant:
            return "Position " + std::to_string(p.pos) + " ist fest und wird nicht gesetzt.";
        case Kind::Field:
            // An empty value is allowed, since the confirmation field is optional. A Field value
            // returns here and is never parsed as an expression.
            if (value.empty() || t.GetFields().Exists(value)) return {};
            return "Die Tabelle " + t.Name() + " hat kein Feld '" + value + "'.";
        case Kind::OptionalExpression:
            if (value.empty()) return {};
            // A non-empty optional expression falls through to the parse below.
            break;
        case Kind::LastUse:
            // Only the presence of "->" is checked here; the whole value is then still parsed as
            // an expression.
            if (value.find("->") == std::string::npos)
                return "LetzteVerwendung nennt ein Datumsfeld als Tabelle->Feld, etwa " + t.Name() +
                       "->LetzterEinzug.";
            break;
        case Kind::Expression:
            if (value.empty()) return std::string(p.name) + " darf nicht leer sein.";
            break;
    }
    try {
        // The request that CreateRequest returns is discarded: only whether it throws decides the
        // result.
        db.GetParser().CreateRequest(value);
    } catch (const host::AutomationError& e) {
        return "Der Ausdruck ist fehlerhaft: " + e.description();
    }
    return {};
}

}  // namespace

// A named table that does not exist returns 1. An empty name shows each table that has the
// property and returns 0 even when there are none, after printing how to create one.
int ShowTableSettings(host::Database& db, const std::string& table) {
    auto& tables = db.GetTables();
    if (!table.empty()) {
        if (!tables.Exists(table)) {
            std::cerr << "kmdta settings: Die Tabelle '" << table << "' gibt es nicht.\n";
            return 1;
        }
        Show(*tables.Item(table));
        return 0;
    }
    bool any = false;
    for (int i = 0; i < tables.Count(); ++i) {
        auto t = tables.Item(i);
        if (!t->GetProperties().Exists(kSettingProperty)) continue;
        Show(*t);
        any = true;
    }
    if (!any)
        std::cout << "Keine Tabelle hat eine Tabelleneinstellung. Anlegen: kmdta settings DB "
                     "--database-rights --set TABELLE POSITION WERT\n";
    return 0;
}

int SetTableSettings(host::Database& db, const std::vector<SettingChange>& changes) {
    auto& tables = db.GetTables();
    // Filled index by index in step with changes. Any early return leaves the function, so the
    // write loop below sees one entry per change.
    std::vector<std::pair<host::TablePtr, const Position*>> checked;
    bool ok = true;
    for (const auto& c : changes) {
        if (!tables.Exists(c.table)) {
            std::cerr << "kmdta settings: Die Tabelle '" << c.table << "' gibt es nicht.\n";
            return 1;
        }
        auto t = tables.Item(c.table);
        // Tables whose name starts with "kmdta_", in any case, are refused.
        if (Lower(t->Name()).starts_with("kmdta_")) {
            std::cerr << "kmdta settings: Die Tabellen der Lastschriftliste haben keine "
                         "Tabelleneinstellung.\n";
            return 1;
        }
        const Position* p = Find(c.position);
        if (!p) {
            std::cerr << "kmdta settings: Unbekannte Position '" << c.position
                      << "'. Möglich sind 0 bis 20 oder die Namen, die --show zeigt.\n";
            // An unknown position returns 2; the other refusals return 1.
            return 2;
        }
        if (auto problem = Check(db, *t, *p, c.value); !problem.empty()) {
            std::cerr << "kmdta settings: " << t->Name() << " " << p->name << ": " << problem
                      << "\n";
            // A failed Check does not stop the loop, so every problem is printed before "Nichts
            // geändert."
            ok = false;
        }
        checked.emplace_back(t, p);
    }
    if (!ok) {
        std::cerr << "kmdta settings: Nichts geändert.\n";
        return 1;
    }
    // Rights are checked only after validation, so errors in the values are reported even without
    // --database-rights.
    if (!db.HasDatabaseRights()) {
        std::cerr << "kmdta settings: Für diese Änderung muss die Datenbank mit "
                     "Datenbank-Rechten geöffnet werden (--database-rights).\n";
        return 1;
    }
    db.BeginTransaction();
    try {
        for (size_t i = 0; i < changes.size(); ++i) {
            auto& [t, p] = checked[i];
            auto& props = t->GetProperties();
            std::vector<std::string> f;
            // Each change rereads the property, so the fields start from what is stored. A table
            // without a setting starts from an empty vector.
            if (props.Exists(kSettingProperty))
                f = SplitTableSetting(props.Item(kSettingProperty).Value().ToText());
            // resize pads a short setting with empty fields or cuts a longer one to
            // kSettingFields.
            f.resize(kSettingFields);
            // The table name and the three fixed address fields are rewritten on every change,
            // which also completes a brand-new setting.
            f[posTable] = t->Name();
            f[posKontonummer] = kAdressenKontonummer;
            f[posBLZ] = kAdressenBLZ;
            f[posBankname] = kAdressenBankname;
            f[static_cast<size_t>(p->pos)] = changes[i].value;
            const std::string line = JoinTableSetting(f);
            if (props.Exists(kSettingProperty))
                props.Item(kSettingProperty).SetValue(host::Variant(line));
            else
                props.Add(kSettingProperty, host::Variant(line));
            std::cout << t->Name() << ": " << p->pos << " " << p->name << " = " << changes[i].value
                      << "\n";
        }
    } catch (...) {
        // Everything written so far is undone before the exception leaves, so no change is stored
        // in part.
        db.RollbackTransaction();
        throw;
    }
    db.CommitTransaction();
    return 0;
}

}  // namespace kmdta::app
