// Databases on a throwaway PostgreSQL server for tests that run against the server engine.
//
// Under ctest the server is the run's fixture (tests/support/pg_server.sh), and
// KMDTA_TEST_PG names its folder. A test program started by hand, without that variable (or
// with it empty), starts a server of its own with the same script on first use and stops it
// when the process ends.
//
//     KMDTA_PG_DATABASE_OR_SKIP(db);  // a test skips where the machine has no server
//     PgQuery(*db, "CREATE TABLE ...");
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kmdta::test {

// A new, empty database of its own, as the URI the host opens:
// postgresql:///NAME?host=SOCKETDIR&user=kmdta. nullopt when this machine has no server
// (PgUnavailableReason says why). A server that should be there and fails, or a database
// the server refuses, throws std::runtime_error: that is a fault, not a reason to skip.
std::optional<std::string> PgTestDatabase();

// Why PgTestDatabase gives no database; empty while it does.
std::string PgUnavailableReason();

// Drops a database PgTestDatabase made, ending the connections still open to it. Throws
// std::invalid_argument for any other URI.
void DropPgTestDatabase(const std::string& uri);

// Runs SQL (one or more statements) on a connection of its own to URI and returns the
// first column of each row the last statement gave, as text; NULL reads as "" (select
// "x IS NULL" to tell them apart). Throws std::runtime_error with the server's message.
std::vector<std::string> PgQuery(const std::string& uri, const std::string& sql);

}  // namespace kmdta::test

// In a test body: VAR becomes the URI of a new test database, or the test skips with the
// reason there is none.
#define KMDTA_PG_DATABASE_OR_SKIP(var)                                      \
    const std::optional<std::string> var = ::kmdta::test::PgTestDatabase(); \
    if (!(var)) GTEST_SKIP() << ::kmdta::test::PgUnavailableReason()
