/*
 * Free functions for an opened Application beyond the host interface. They open and create
 * databases, add tables, fields and indexes, read the catalogue, keep the company data, protect
 * variables and install the editor factory. Each reaches the Core through CoreOf, which accepts
 * only this host's ApplicationImpl. Changes to the schema first require database rights and then
 * run inside InTransaction. Failures are raised as AutomationError with ItemNotFound,
 * InvalidArgument or FileNotFound.
 */
#include "hostdb/HostDb.h"

#include <filesystem>

#include "host/AutomationError.h"
#include "hostdb/Codec.h"
#include "hostdb/DatabaseImpl.h"
#include "hostdb/Names.h"
#include "hostdb/PgConnection.h"
#include "hostdb/StandardTables.h"

namespace hostdb {
namespace {

// Null until SetExpressionEditorFactory is called; while null, CreateExpressionEditor throws.
ExpressionEditorFactory gEditorFactory = nullptr;

// Any other host::Application implementation is refused with InvalidArgument.
Core& CoreOf(host::Application& app) {
    auto* impl = dynamic_cast<ApplicationImpl*>(&app);
    if (!impl)
        throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                    "Keine Anwendung dieses Hosts");
    return impl->Db().GetCore();
}

// The catalogue's definition of the table; an unknown name throws ItemNotFound.
std::shared_ptr<TableDef> DefOf(Core& core, std::string_view table) {
    auto def = core.Cat().Find(table);
    if (!def)
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Unbekannte Tabelle '" + std::string(table) + "'");
    return def;
}

// Both sides are compared after Fold, so "iban" is accepted for "IBAN".
void CheckCompanyKey(std::string_view key) {
    for (const auto& k : CompanyKeys())
        if (Fold(k) == Fold(key)) return;
    throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                "Unbekannte Firmenangabe '" + std::string(key) + "'");
}

// The type text must parse, or InvalidArgument lists the accepted names. The default stays a text
// Variant here; AddField checks it against the type separately.
FieldDef ToFieldDef(const FieldSpec& f) {
    FieldDef d;
    d.name = f.name;
    auto type = ParseFieldType(f.type);
    if (!type)
        throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                    "Unbekannter Feldtyp '" + f.type + "' für '" + f.name +
                                        "' (text, number, currency, date, boolean)");
    d.type = *type;
    d.defaultValue = host::Variant(f.defaultValue);
    return d;
}

}  // namespace

std::unique_ptr<host::Application> OpenApplication(const std::string& file,
                                                   const OpenOptions& options) {
    // Server URIs skip the existence check. A file must already exist, because it is opened with
    // create set to false.
    if (!IsServerUri(file) && !std::filesystem::exists(file))
        throw host::AutomationError(host::err::FileNotFound, "hostdb",
                                    "Die Datenbank '" + file + "' existiert nicht");
    return std::make_unique<ApplicationImpl>(file, false, options.databaseRights);
}

void CreateDatabase(const std::string& file) {
    if (IsServerUri(file)) {
        // Nothing is removed if this fails; only file databases are cleaned up below.
        Core core(file, true, true);  // the catalogue and the standard tables, at once
        return;
    }
    if (std::filesystem::exists(file))
        throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                    "Die Datei '" + file + "' existiert bereits");
    // Any failure, including one while making the standard tables, removes the files made and
    // rethrows the original error.
    try {
        Core core(file, true, true);
        InTransaction(core, [&] { CreateStandardTables(core); });
    } catch (...) {
        RemoveDatabaseFiles(file);
        throw;
    }
}

void AddTable(host::Application& app, std::string_view name, const std::vector<FieldSpec>& fields,
              std::string_view displayText) {
    Core& core = CoreOf(app);
    core.RequireRights();
    std::vector<FieldDef> defs;
    defs.reserve(fields.size());
    // Every spec is converted before the transaction, so a bad type throws before anything is
    // written.
    for (const auto& f : fields) defs.push_back(ToFieldDef(f));
    InTransaction(core, [&] { core.Cat().CreateTable(core.Conn(), name, displayText, defs); });
}

void AddField(host::Application& app, std::string_view table, const FieldSpec& field) {
    Core& core = CoreOf(app);
    core.RequireRights();
    const FieldDef def = ToFieldDef(field);
    try {
        // Only checks that the default fits the type; the converted value is discarded. For
        // example, a default "abc" for a number field is rethrown with the same error number and a
        // message naming the default, type and field.
        ConvertToField(def.type, def.defaultValue);
    } catch (const host::AutomationError& e) {
        throw host::AutomationError(e.number(), "hostdb",
                                    "Die Vorgabe '" + field.defaultValue +
                                        "' passt nicht zum Typ " + field.type + " des Feldes '" +
                                        field.name + "'");
    }
    InTransaction(core, [&] { core.Cat().AddField(core.Conn(), table, def); });
    // Called after InTransaction returns, so only once the field has been added.
    core.FollowCatalogue();
}

void AddAddressTable(host::Application& app) {
    // Built once; every field starts empty except Land, which defaults to "DE".
    static const std::vector<FieldSpec> kFields = {
        {"Name", "text", ""},         {"Vorname", "text", ""},
        {"Strasse", "text", ""},      {"PLZ", "text", ""},
        {"Ort", "text", ""},          {"Land", "text", "DE"},
        {"Kontoinhaber", "text", ""}, {"IBAN", "text", ""},
        {"BIC", "text", ""},          {"Mandat", "text", ""},
        {"Unterschrift", "date", ""}, {"LetzteVerwendung", "date", ""}};
    AddTable(app, "Adressen", kFields, "Adressen");
}

void AddIndex(host::Application& app, std::string_view table, std::string_view name,
              const std::vector<std::string>& fields) {
    Core& core = CoreOf(app);
    core.RequireRights();
    InTransaction(core, [&] { core.Cat().AddIndex(core.Conn(), table, name, fields); });
}

std::uint64_t CatalogueGeneration(host::Application& app) {
    Core& core = CoreOf(app);
    // The catalogue is refreshed before its generation is read. ParserImpl compares this same
    // number to drop its compiled trees.
    core.RefreshCatalogue();
    return core.Cat().Generation();
}

std::vector<std::string> FieldTypes(host::Application& app, std::string_view table) {
    std::vector<std::string> out;
    for (const auto& f : DefOf(CoreOf(app), table)->fields) out.emplace_back(FieldTypeName(f.type));
    return out;
}

std::vector<std::string> IndexNames(host::Application& app, std::string_view table) {
    std::vector<std::string> out;
    for (const auto& ix : DefOf(CoreOf(app), table)->indexes) out.push_back(ix.name);
    return out;
}

std::vector<std::string> IndexFields(host::Application& app, std::string_view table,
                                     std::string_view index) {
    auto def = DefOf(CoreOf(app), table);
    const IndexDef* ix = def->FindIndex(index);
    if (!ix)
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Unbekannter Index '" + std::string(index) + "'");
    std::vector<std::string> out;
    // The index's fields are positions into def->fields, turned back into names in index order.
    for (int f : ix->fields) out.push_back(def->fields[static_cast<size_t>(f)].name);
    return out;
}

host::Variant ConvertForField(host::Application& app, std::string_view table,
                              std::string_view field, std::string_view text) {
    auto def = DefOf(CoreOf(app), table);
    const int pos = def->FieldIndex(field);
    // FieldIndex gives a negative value for an unknown field.
    if (pos < 0)
        throw host::AutomationError(
            host::err::ItemNotFound, "hostdb",
            "Unbekanntes Feld '" + def->name + "->" + std::string(field) + "'");
    // The text is converted by the rules for the field's type; errors from ConvertToField pass
    // through unchanged.
    return ConvertToField(def->fields[static_cast<size_t>(pos)].type,
                          host::Variant(std::string(text)));
}

std::vector<std::string> FieldDefaults(host::Application& app, std::string_view table) {
    std::vector<std::string> out;
    // The defaults as text, one per field, in field order.
    for (const auto& f : DefOf(CoreOf(app), table)->fields) out.push_back(f.defaultValue.ToText());
    return out;
}

const std::vector<std::string>& CompanyKeys() {
    static const std::vector<std::string> keys{"Name", "Kontoinhaber", "IBAN", "SWIFTBIC",
                                               "GlaeubigerID"};
    return keys;
}

void SetCompanyData(host::Application& app, std::string_view key, std::string_view value) {
    Core& core = CoreOf(app);
    // The key is checked before the rights, so an unknown key raises ItemNotFound even without
    // rights.
    CheckCompanyKey(key);
    core.RequireRights();
    core.SetCompany(key, value);
}

std::optional<std::string> CompanyData(host::Application& app, std::string_view key) {
    // Reading needs no database rights, only a known key.
    CheckCompanyKey(key);
    return CoreOf(app).Company(key);
}

void SetVariableProtected(host::Application& app, std::string_view name, bool on) {
    auto* impl = dynamic_cast<ApplicationImpl*>(&app);
    // CoreOf throws for anything that is not an ApplicationImpl, so impl is non-null from here on.
    if (!impl) CoreOf(app);  // raises
    // Find returns null for an unknown name, which is reported as ItemNotFound.
    auto* var = impl->Db().Parser().Vars().Find(name);
    if (!var)
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Die Variable '" + std::string(name) + "' existiert nicht");
    var->SetProtected(on);
}

// Passing nullptr makes CreateExpressionEditor throw again.
void SetExpressionEditorFactory(ExpressionEditorFactory factory) { gEditorFactory = factory; }

std::unique_ptr<host::ExpressionEditor> ApplicationImpl::CreateExpressionEditor() {
    if (!gEditorFactory)
        throw host::AutomationError(host::err::FileNotFound, "hostdb",
                                    "Der Ausdruckseditor ist in diesem Programm nicht verfügbar");
    return gEditorFactory();
}

}  // namespace hostdb
