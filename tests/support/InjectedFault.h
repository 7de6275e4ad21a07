// Faults injected into a host database from outside: a trigger that makes the database
// refuse a chosen write, as a full disk or a broken file would. `db` is what the host
// opens: a file, or a database on the test server (postgresql://...).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "support/PgTestServer.h"

namespace kmdta::test {

inline bool IsServerDatabase(const std::string& db) { return db.rfind("postgresql:", 0) == 0; }

// Runs SQL on the database through a connection of its own.
inline void RunSql(const std::string& db, const std::string& sql) {
    if (IsServerDatabase(db)) {
        EXPECT_NO_THROW(PgQuery(db, sql)) << sql;
        return;
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
    sqlite3_free(err);
    sqlite3_close(raw);
}

// The storage table behind a host table ("t<id>").
inline std::string StorageTable(const std::string& db, const std::string& table) {
    std::string quoted;
    for (char c : table) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    const std::string sql = "SELECT id FROM _kal_tables WHERE name = '" + quoted + "'";
    if (IsServerDatabase(db)) {
        const std::vector<std::string> ids = PgQuery(db, sql);
        return ids.empty() ? "" : "t" + ids[0];
    }
    sqlite3* raw = nullptr;
    sqlite3_open(db.c_str(), &raw);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
    std::string out;
    if (sqlite3_step(st) == SQLITE_ROW) out = "t" + std::to_string(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return out;
}

// Makes `event` ("BEFORE INSERT", "BEFORE UPDATE", "BEFORE DELETE") on the storage table
// `storage` fail with `message` whenever `condition` holds (SQL both engines read: NEW.c2,
// subqueries, true). One such fault at a time.
inline void FailStorageWrites(const std::string& db, const std::string& storage,
                              const std::string& event, const std::string& condition,
                              const std::string& message = "eingeschleuster Fehler") {
    if (IsServerDatabase(db)) {
        RunSql(db,
               "CREATE FUNCTION injected_fault() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
               "IF " +
                   condition + " THEN RAISE EXCEPTION '" + message +
                   "'; END IF; "
                   "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END$$;"
                   "CREATE TRIGGER injected_fault " +
                   event + " ON " + storage + " FOR EACH ROW EXECUTE FUNCTION injected_fault()");
        return;
    }
    RunSql(db, "CREATE TRIGGER injected_fault " + event + " ON " + storage + " WHEN " + condition +
                   " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
}

// The same on a host table; "t_self" in the condition stands for the table's storage.
inline void FailWrites(const std::string& db, const std::string& table, const std::string& event,
                       std::string condition = "true") {
    const std::string t = StorageTable(db, table);
    ASSERT_FALSE(t.empty()) << table;
    for (auto at = condition.find("t_self"); at != std::string::npos; at = condition.find("t_self"))
        condition.replace(at, 6, t);
    FailStorageWrites(db, t, event, condition);
}

inline void StopFailingWrites(const std::string& db) {
    RunSql(db, IsServerDatabase(db) ? "DROP FUNCTION injected_fault() CASCADE"
                                    : "DROP TRIGGER injected_fault");
}

}  // namespace kmdta::test
