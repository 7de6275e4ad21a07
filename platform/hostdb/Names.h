// Names of the host: matched without regard to letter case, checked before they are
// accepted into the catalogue, and the object ids of records.
#pragma once

#include <string>
#include <string_view>

namespace hostdb {

// The key under which a name is looked up: ASCII letters and the German umlauts folded to
// lower case, everything else kept.
std::string Fold(std::string_view name);

// A name the host accepts for a table, field or index: a letter or "_" first, then
// letters, digits or "_" (letters beyond ASCII allowed), at most 64 bytes. Everything
// else (blanks, quotes, semicolons, operators) is refused, so no name can carry SQL.
bool IsValidName(std::string_view name);

// A new object id: a random GUID in braces, 38 characters, upper-case hex digits.
std::string NewOid();

// The operating-system user the private properties belong to.
std::string CurrentUserName();

}  // namespace hostdb
