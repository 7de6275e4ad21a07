// fold(text): a text in lower case for the letters of the Latin, Greek and Cyrillic scripts,
// which SQLite's own lower() leaves as they are beyond A to Z. A search that compares texts
// without regard to case ("Öztürk" found as "ÖZTÜRK") folds both sides with it.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace hostdb {

std::string LowerLetters(std::string_view text);

// The same fold(text) made on a server database: lower() under the "C" collation changes
// A to Z only, whatever the server's locale; the letters beyond are translated.
std::string FoldFunctionSql();

// Makes fold() and the server's collation "C" (by bytes) known to the statements of `db`.
void RegisterFold(sqlite3* db);

}  // namespace hostdb
