// Field types of the host and how values of each type are kept in SQLite.
//   text     TEXT
//   number   REAL
//   currency INTEGER (value * 10000)
//   date     REAL (days since 30.12.1899, as host::Date)
//   boolean  INTEGER 0/1
// An empty value of a number, currency or date field is stored as NULL and read as Null.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/Variant.h"
#include "hostdb/Sql.h"

namespace hostdb {

enum class FieldType { Text, Number, Currency, Date, Boolean };

std::optional<FieldType> ParseFieldType(std::string_view name);  // "text", "number", ...
std::string_view FieldTypeName(FieldType type);

// Converts a value to what a field of `type` holds; err::TypeMismatch when it cannot.
host::Variant ConvertToField(FieldType type, const host::Variant& value);

// True when ConvertToField would give `value` back unchanged.
bool HoldsFieldType(FieldType type, const host::Variant& value);

// The same into `out`, keeping the storage of a text `out` already holds.
void ReadFieldInto(const Statement& st, int col, FieldType type, host::Variant& out);

// Binds a value already converted with ConvertToField. A text is bound by reference, not
// copied: the statement must run before `value` changes or goes away.
void BindField(Statement& st, int pos, FieldType type, const host::Variant& value);
// What BindField sends a server for the value, as text; nullopt for NULL.
std::optional<std::string> ServerFieldText(FieldType type, const host::Variant& value);
host::Variant ReadField(const Statement& st, int col, FieldType type);

// Values of any type (properties, variables): the Variant type goes into a kind column.
void BindAny(Statement& st, int kindPos, int valuePos, const host::Variant& value);
host::Variant ReadAny(const Statement& st, int kindCol, int valueCol);

}  // namespace hostdb
