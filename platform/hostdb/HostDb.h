// The embedded host: one host database is one SQLite file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"

namespace hostdb {

struct OpenOptions {
    bool databaseRights = false;  // granted only when the file is also writable by the caller
};

// Opens an existing host database file; AutomationError when it is missing or no host
// database.
std::unique_ptr<host::Application> OpenApplication(const std::string& file,
                                                   const OpenOptions& options = {});

// Creates a new host database file with the host's standard tables (the three debit
// list tables with their indexes). Refuses to overwrite an existing file.
void CreateDatabase(const std::string& file);

// Adds the host's address table "Adressen": names, postal address, bank account and mandate
// of the people a database pays and collects from. The payment add-on reads a payer's
// postal address there and cannot make a file in a database without it; a database made in
// the window gets it at once. err::InvalidArgument when the table exists.
void AddAddressTable(host::Application& app);

// ---- administration (the "kmdta db" commands, the demo and tests) ----
// Each call takes an application opened by OpenApplication; schema changes and the
// Protected marker need database rights (err::NoRights).

struct FieldSpec {
    std::string name;
    std::string type;          // text, number, currency, date, boolean
    std::string defaultValue;  // read like any text assigned to the field; "" = empty
};

void AddTable(host::Application& app, std::string_view name, const std::vector<FieldSpec>& fields,
              std::string_view displayText = {});
// Appends a field after the table's last one; records stored before read it as its
// default value's empty form. err::InvalidArgument for a name that is not valid or already
// taken or an unknown type, err::ItemNotFound for an unknown table.
void AddField(host::Application& app, std::string_view table, const FieldSpec& field);
void AddIndex(host::Application& app, std::string_view table, std::string_view name,
              const std::vector<std::string>& fields);
// Changes whenever the tables or fields of the database change: here, or in another program
// since the last call (the catalogue is then read again from the file). Lists of tables
// compare it to know when to build themselves again.
std::uint64_t CatalogueGeneration(host::Application& app);
// Field types by position, for tools that must know them ("text", "number", ...).
std::vector<std::string> FieldTypes(host::Application& app, std::string_view table);
// Names of the indexes of a table, in the order they were added.
std::vector<std::string> IndexNames(host::Application& app, std::string_view table);
// The key fields of an index, in key order.
std::vector<std::string> IndexFields(host::Application& app, std::string_view table,
                                     std::string_view index);
// `text` as field `field` of `table` stores it; err::ItemNotFound for an unknown table or
// field, err::TypeMismatch when the field's type refuses it. For checks before a change.
host::Variant ConvertForField(host::Application& app, std::string_view table,
                              std::string_view field, std::string_view text);
// The default value of each field, as text (empty when the field has none).
std::vector<std::string> FieldDefaults(host::Application& app, std::string_view table);

// The company data the initiator functions AbsenderName() etc. read. Keys: Name,
// Kontoinhaber, IBAN, SWIFTBIC, GlaeubigerID (letter case ignored).
void SetCompanyData(host::Application& app, std::string_view key, std::string_view value);
std::optional<std::string> CompanyData(host::Application& app, std::string_view key);
const std::vector<std::string>& CompanyKeys();

void SetVariableProtected(host::Application& app, std::string_view name, bool on);

// The expression editor dialog is built elsewhere (it needs Qt); the program registers
// its factory here. Without one, Application::CreateExpressionEditor raises an error.
using ExpressionEditorFactory = std::unique_ptr<host::ExpressionEditor> (*)();
void SetExpressionEditorFactory(ExpressionEditorFactory factory);

}  // namespace hostdb
