/*
 * Describes the demo's schema as static data and writes it into the host database. That data
 * covers a table list with field names, types and defaults, one table-setting line per source
 * table, database properties and company data, and the bank-data folder. CreateDemoTables must run
 * before WriteDemoSettings, which looks up each source table by name to store its setting.
 */
#include "demo/DemoSchema.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "debitlist/TableSetting.h"
#include "hostdb/HostDb.h"
#include "paylib/BankData.h"

namespace kmdta::demo {

namespace {

using hostdb::FieldSpec;

struct TableSpec {
    const char* name;
    const char* display;
    std::vector<FieldSpec> fields;
};

// Built once on first call and kept for the program's lifetime. Each field spec is a name, a type
// and default text; for example, Land defaults to "DE".
const std::vector<TableSpec>& DemoTables() {
    static const std::vector<TableSpec> tables = {
        {"Adressen",
         "Adressen",
         {{"Name", "text", ""},
          {"Vorname", "text", ""},
          {"Strasse", "text", ""},
          {"PLZ", "text", ""},
          {"Ort", "text", ""},
          {"Land", "text", "DE"},
          {"Kontoinhaber", "text", ""},
          {"IBAN", "text", ""},
          {"BIC", "text", ""},
          {"Mandat", "text", ""},
          // The kind of the address's mandate: "B2B" for a firm that signed one.
          {"Lastschriftart", "text", "CORE"},
          {"Unterschrift", "date", ""},
          {"LetzteVerwendung", "date", ""}}},
        {"Rechnungen",
         "Rechnungen",
         {{"Nummer", "text", ""},
          {"Datum", "date", ""},
          {"AdresseOid", "text", ""},
          {"Betrag", "currency", "0"},
          {"Bezahlt", "currency", "0"},
          {"Text", "text", ""},
          {"Lastschrift", "text", ""}}},
        {"Rechnungszahlungen",
         "Zahlungen zu Rechnungen",
         {{"Datum", "date", ""},
          {"Betrag", "currency", "0"},
          {"Zahldatum", "date", ""},
          {"Zahlungsart", "text", ""}}},
        {"Mitglieder",
         "Mitglieder",
         {{"Mitgliedsnummer", "text", ""},
          {"Name", "text", ""},
          {"Vorname", "text", ""},
          {"Beitrag", "currency", "0"},
          {"Kontoinhaber", "text", ""},
          {"IBAN", "text", ""},
          {"BIC", "text", ""},
          {"Mandat", "text", ""},
          {"Unterschrift", "date", ""},
          {"LetzterEinzug", "date", ""},
          {"BeitragEingezogen", "text", ""}}},
        {"Erstattungen",
         "Erstattungen",
         {{"AdresseOid", "text", ""},
          {"Betrag", "currency", "0"},
          {"Grund", "text", ""},
          {"Ausgezahlt", "text", ""}}},
    };
    return tables;
}

// A table setting line: the source table, the entry expressions, the confirmation pair and
// the mandate's last-use field.
struct SettingSpec {
    const char* table;
    const char* zahler;
    const char* betrag;
    const char* ersteZeile;
    const char* zweitZeile;
    const char* confirmationField;
    const char* confirmation;
    const char* mandateTable;  // prefix of IBAN, BIC, mandate and last-use expressions
    const char* lastUse;
    const char* sequence;
    const char* art;
};

// Rechnungen and Erstattungen read payer and mandate from Adressen, while Mitglieder reads them
// from its own row. Only the Rechnungen line takes the mandate kind from the address; the other
// two fix "CORE".
const SettingSpec kSettings[] = {
    {"Rechnungen", "Adressen->Kontoinhaber", "Rechnungen->Betrag",
     "\"Rechnung \" & Rechnungen->Nummer", "Rechnungen->Text", "Lastschrift",
     "\"Lastschrift vom \" & Format(Date(), \"dd.mm.yyyy\")", "Adressen",
     "Adressen->LetzteVerwendung", "\"RCUR\"", "Adressen->Lastschriftart"},
    {"Mitglieder", "Mitglieder->Kontoinhaber", "Mitglieder->Beitrag",
     "\"Mitgliedsbeitrag \" & Year(Date())", "\"Mitglied \" & Mitglieder->Mitgliedsnummer",
     "BeitragEingezogen", "\"eingezogen am \" & Format(Date(), \"dd.mm.yyyy\")", "Mitglieder",
     "Mitglieder->LetzterEinzug", "\"RCUR\"", "\"CORE\""},
    {"Erstattungen", "Adressen->Kontoinhaber", "Erstattungen->Betrag", "\"Erstattung\"",
     "Erstattungen->Grund", "Ausgezahlt", "\"überwiesen\"", "Adressen",
     "Adressen->LetzteVerwendung", "\"OOFF\"", "\"CORE\""},
};

// Starts from kSettingFields empty strings, so any position not assigned here stays empty. IBAN,
// BIC, mandate, signature and start date are built from mandateTable; for the Mitglieder line,
// this gives "Mitglieder->IBAN". The account, bank-code and bank-name positions take the same
// Adressen constants for every line.
std::string SettingLine(const SettingSpec& s) {
    const std::string m = s.mandateTable;
    std::vector<std::string> f(debitlist::kSettingFields);
    f[debitlist::posTable] = s.table;
    f[debitlist::posZahler] = s.zahler;
    f[debitlist::posKontonummer] = debitlist::kAdressenKontonummer;
    f[debitlist::posBLZ] = debitlist::kAdressenBLZ;
    f[debitlist::posBankname] = debitlist::kAdressenBankname;
    f[debitlist::posBetrag] = s.betrag;
    f[debitlist::posErsteZeile] = s.ersteZeile;
    f[debitlist::posZweitZeile] = s.zweitZeile;
    f[debitlist::posConfirmationField] = s.confirmationField;
    f[debitlist::posConfirmation] = s.confirmation;
    f[debitlist::posIBAN] = m + "->IBAN";
    f[debitlist::posBIC] = m + "->BIC";
    f[debitlist::posMandat] = m + "->Mandat";
    f[debitlist::posBeschreibung] = "";
    f[debitlist::posArt] = s.art;
    f[debitlist::posTyp] = s.sequence;
    f[debitlist::posStatus] = "\"aktiv\"";
    f[debitlist::posUnterschrift] = m + "->Unterschrift";
    // The start date reuses the signature field.
    f[debitlist::posStartdatum] = m + "->Unterschrift";
    f[debitlist::posLetzteVerwendung] = s.lastUse;
    // An expression the host evaluates: seven days after the current date at that time.
    f[debitlist::posAusfuehrungsdatum] = "Date() + 7";
    return debitlist::JoinTableSetting(f);
}

struct NamedValue {
    const char* name;
    const char* value;
};

const NamedValue kDatabaseProperties[] = {
    {"KMDTA_Name", "Kalmora Zahlungsverkehr"},
    {"KMDTA_OnlyOneFile", "False"},
    {"KMSEPA_DataFolder", ".\\Bankdaten"},
};

const NamedValue kCompany[] = {
    {"Name", "Musikverein Harmonie Beispielstadt e.V."},
    {"Kontoinhaber", "Musikverein Harmonie e.V."},
    {"IBAN", "DE07250501800000123456"},
    {"SWIFTBIC", "SPKHDE2HXXX"},
    {"GlaeubigerID", "DE98ZZZ09999999999"},
};

// Overwrites an existing property or adds a new one, so writing the settings twice still leaves
// one value per name.
void SetProperty(host::Properties& props, const char* name, const std::string& value) {
    if (props.Exists(name))
        props.Item(name).SetValue(host::Variant(value));
    else
        props.Add(name, host::Variant(value));
}

}  // namespace

void CreateDemoTables(host::Application& app) {
    for (const auto& t : DemoTables()) hostdb::AddTable(app, t.name, t.fields, t.display);
}

void WriteDemoSettings(host::Application& app) {
    host::Database& db = app.GetDatabase();
    // Each setting is stored as a property of its own source table under kSettingProperty, so that
    // table must already exist.
    for (const auto& s : kSettings)
        SetProperty(db.GetTables().Item(s.table)->GetProperties(), debitlist::kSettingProperty,
                    SettingLine(s));
    for (const auto& p : kDatabaseProperties) SetProperty(db.GetProperties(), p.name, p.value);
    for (const auto& c : kCompany) hostdb::SetCompanyData(app, c.name, c.value);
}

void WriteDemoBankData(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<fs::path> sources;
    std::error_code ec;
    // The error_code overload makes a missing directory yield no entries instead of throwing, so
    // that case ends in the FileNotFound error below.
    for (const auto& e : fs::directory_iterator("/usr/share/ktoblzcheck", ec)) {
        const std::string name = e.path().filename().string();
        // rfind starting at position 0 only tests the "blz_" prefix.
        if (name.rfind("blz_", 0) == 0 && e.path().extension() == ".txt")
            sources.push_back(e.path());
    }
    if (sources.empty())
        throw host::AutomationError(host::err::FileNotFound, "demo",
                                    "Keine Bundesbank-Datei /usr/share/ktoblzcheck/blz_*.txt "
                                    "gefunden (Paket ktoblzcheck-data)");
    // After sorting, back() is the path that sorts last by name.
    std::sort(sources.begin(), sources.end());
    const std::string folder = (fs::path(dir) / "Bankdaten").string();
    fs::create_directories(folder);
    std::string error;
    // The library reports failure through its bool result and error text, and that text becomes
    // the exception message.
    if (!paylib::WriteBankDataFiles(sources.back().string(), folder, error))
        throw host::AutomationError(host::err::FileNotFound, "demo", error);
}

}  // namespace kmdta::demo
