// Faults injected into a host database file from outside: a trigger that makes the
// database refuse a chosen write, as a full disk or a broken file would.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace kmdta::test {

// Runs SQL on the database file through a connection of its own.
inline void RunSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
    sqlite3_free(err);
    sqlite3_close(db);
}

// The storage table behind a host table ("t<id>").
inline std::string StorageTable(const std::string& file, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM _kal_tables WHERE name = ?", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW) out = "t" + std::to_string(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Makes `event` ("BEFORE INSERT", "BEFORE UPDATE", ...) on the host table fail whenever
// `condition` holds; "t_self" in the condition stands for the table's storage.
inline void FailWrites(const std::string& file, const std::string& table, const std::string& event,
                       std::string condition = "1") {
    const std::string t = StorageTable(file, table);
    ASSERT_FALSE(t.empty()) << table;
    for (auto at = condition.find("t_self"); at != std::string::npos; at = condition.find("t_self"))
        condition.replace(at, 6, t);
    RunSql(file, "CREATE TRIGGER injected_fault " + event + " ON " + t + " WHEN " + condition +
                     " BEGIN SELECT RAISE(ABORT, 'eingeschleuster Fehler'); END");
}

inline void StopFailingWrites(const std::string& file) {
    RunSql(file, "DROP TRIGGER injected_fault");
}

}  // namespace kmdta::test
