/*
 * Adds the DTAUS side of the demo. It creates a folder tree beside the database and writes
 * spreadsheet templates into it. It stores the creditor's bank code, account name and account
 * number as persistent parser variables. It then writes three invoices and their debit-list
 * entries, with account number and bank code, in one transaction that is rolled back and rethrown
 * on any exception.
 */
#include "demo/DtausDemo.h"

#include <filesystem>

#include "host/DebitList.h"
#include "spreadsheet/DefaultTemplates.h"

namespace kmdta::demo {
namespace {

namespace fs = std::filesystem;
using host::Variant;

struct LegacyEntry {
    const char* zahler;
    const char* ktoNr;
    const char* blz;
    const char* bank;
    long long cents;
    const char* nummer;  // of the invoice it pays
    const char* zweitZeile;
};

const LegacyEntry kEntries[] = {
    {"Gerda Müßig", "1234567890", "37050198", "Sparkasse KölnBonn", 4500, "R-2024-2001",
     "Jahresbeitrag Förderverein"},
    {"Heinz Öztürk", "0098765432", "10020890", "UniCredit Bank - HypoVereinsbank", 12000,
     "R-2024-2002", "Notenmaterial"},
    {"Ilse Weißgerber-Großkopf", "0001234567", "50010517", "ING-DiBa", 1999, "R-2024-2003",
     "Probenwochenende"},
};

// Sets the fields of a new record and appends it; returns its object id.
std::string Insert(host::Table& t, std::initializer_list<std::pair<const char*, Variant>> values) {
    t.SetRecord(t.DefaultRecord());
    for (const auto& [name, value] : values) t.GetFields().Item(name).SetValue(value);
    t.Insert();
    return t.Oid();
}

// Updates the persistent variable when Item finds it. An AutomationError from Item is taken to
// mean the variable is missing, and it is added instead.
void SetVar(host::Database& db, const char* name, const char* value) {
    auto& vars = db.GetParser().GetPersistVars();
    try {
        vars.Item(name).SetValue(Variant(value));
    } catch (const host::AutomationError&) {
        vars.Add(name, Variant(value));
    }
}

}  // namespace

void AddDtausDemo(host::Application& app, const std::string& dir) {
    const fs::path base = fs::path(dir) / "DIRAD_Iradiri";
    // create_directories also makes base and DTAUS as parents, so all the paths exist before the
    // templates are written into DTAUS.
    for (const char* sub : {"DTAUS/EURO", "DTAUS/DM", "Sicherungen"})
        fs::create_directories(base / sub);
    spreadsheet::WriteDefaultTemplates((base / "DTAUS").string());

    host::Database& db = app.GetDatabase();
    SetVar(db, "KMDTA_BLZ", "37050198");
    SetVar(db, "KMDTA_Kontobezeichnung", "Musikverein Harmonie e.V.");
    SetVar(db, "KMDTA_KontoNr", "1902345678");

    db.BeginTransaction();
    try {
        auto rechnungen = db.GetTables().Item("Rechnungen");
        auto ls = db.GetTables().Item(host::debits::kList);
        for (const auto& e : kEntries) {
            const host::Currency betrag = host::Currency::FromCents(e.cents);
            // These invoices carry no AdresseOid; only the entry below links back to them.
            const std::string rechnung =
                Insert(*rechnungen, {{"Nummer", Variant(e.nummer)},
                                     {"Datum", Variant(host::Date::Today())},
                                     {"Betrag", Variant(betrag)},
                                     {"Text", Variant(e.zweitZeile)}});
            // DupCheck is the invoice oid plus "/DTAUS", which differs from the "/R-…" suffix that
            // bulk entries use.
            Insert(*ls, {{"ZAHLER", Variant(e.zahler)},
                         {"KTO_NR", Variant(e.ktoNr)},
                         {"BLZ", Variant(e.blz)},
                         {"BANK", Variant(e.bank)},
                         {"WAEHRUNG", Variant("EUR")},
                         {"BETRAG", Variant(betrag)},
                         {"ERSTZEILE", Variant(std::string("Rechnung ") + e.nummer)},
                         {"ZWEITZEILE", Variant(e.zweitZeile)},
                         {"HerkunftsTabelle", Variant("Rechnungen")},
                         {"DupCheck", Variant(rechnung + "/DTAUS")}});
        }
    } catch (...) {
        db.RollbackTransaction();
        throw;
    }
    db.CommitTransaction();
}

}  // namespace kmdta::demo
