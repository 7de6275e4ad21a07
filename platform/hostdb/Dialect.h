// Where the two engines of the host speak SQL differently, the host asks its connection's
// dialect. Everything else is written once and runs on both. The pieces are fixed texts or
// built from column names the catalogue made; no value ever goes into them.
//
// Text keys of indexes compare without regard to the case of A to Z and sort by bytes
// otherwise, on both engines: SQLite's NOCASE collation; on the server lower() under the
// "C" collation, which changes A to Z only, whatever the server's own locale is.
#pragma once

#include <string>
#include <string_view>

namespace hostdb {

struct Dialect {
    bool server = false;
    // Column types of the stored host values (Codec.h) and of values of any type.
    const char* text;
    const char* real;
    const char* integer;
    const char* any;
    // A catalogue table's id column, and a host table's record id.
    const char* autoId;
    const char* recordId;
    // INSERT of one row that must fail as a whole when it cannot be made.
    const char* insertOrFail;
    // Begins the outermost transaction holding the database's write lock: one writer at a
    // time, waiting for another as long as the lock time-out allows.
    const char* beginWrite;
    // One row when the table named by the value exists.
    const char* tableExists;
    // A number that changes when another program changes the tables, fields or indexes.
    const char* schemaVersion;
    // A tab character as an SQL expression.
    const char* tab;
    // A table's temporary twin, made empty with the table's columns.
    const char* tempSchema;
    const char* noRows;  // a WHERE condition no row meets
    // Appended to the CREATE TABLE of a host table whose records are rewritten in place.
    const char* rewrittenTable;

    // The key an index orders a text field by, and what a value is compared with it as.
    std::string TextKey(std::string_view column) const;
    std::string TextKeyValue(std::string_view value) const;
    // The key of a number, currency, date or truth value (empty as 0).
    std::string NumberKey(std::string_view column) const;
    // Appended to an INSERT whose new row's id Connection::LastInsertRowid reads.
    std::string ReturningId(std::string_view column) const;
    // After rows were inserted with their ids given: the next id follows the largest.
    std::string FollowIds(std::string_view table, std::string_view column) const;
};

// What a server database gets when it is made, so that read-only questions written for
// SQLite (Table::Select) read the same there: instr() and the NOCASE collation (case-blind
// comparison; where the server has no ICU, the collation is left out).
extern const char* const kServerCompatibilitySql;

extern const Dialect kSqliteDialect;
extern const Dialect kServerDialect;

// The advisory lock keys of the server: the write lock of a transaction and the run lock.
inline constexpr long long kLockSpace = 0x6B6D6474;  // "kmdt"
inline constexpr int kWriteLock = 1;
inline constexpr int kRunLock = 2;

}  // namespace hostdb
