/*
 * Checks the PostgreSQL test helpers against a real server and skips where there is none. The
 * checks are: databases are distinct and empty, rows arrive as text over new connections, errors
 * carry the server's message, and only test databases can be dropped. A last check runs this same
 * binary again with KMDTA_TEST_PG emptied, to show that a process starts and cleans up a server of
 * its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Environment.h"
#include "support/PgTestServer.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace kmdta::test {
namespace {

namespace fs = std::filesystem;

// Lists the tables outside the system schemas in order, so an empty database gives an empty
// vector.
const char* kUserTables =
    "SELECT table_name FROM information_schema.tables"
    " WHERE table_schema NOT IN ('pg_catalog', 'information_schema') ORDER BY 1";

TEST(PgTestServer, GivesEmptyDatabasesOfTheirOwn) {
    KMDTA_PG_DATABASE_OR_SKIP(first);
    KMDTA_PG_DATABASE_OR_SKIP(second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->starts_with("postgresql:///t_")) << *first;
    EXPECT_NE(first->find("&user=kmdta"), std::string::npos) << *first;
    EXPECT_EQ(PgQuery(*first, kUserTables), std::vector<std::string>{});

    PgQuery(*first, "CREATE TABLE mtblLs (Name text)");
    // PostgreSQL folds the unquoted name to lowercase, which gives "mtblls".
    EXPECT_EQ(PgQuery(*first, kUserTables), std::vector<std::string>{"mtblls"});
    EXPECT_EQ(PgQuery(*second, kUserTables), std::vector<std::string>{});
}

TEST(PgTestServer, SecondConnectionSeesCommittedRows) {
    KMDTA_PG_DATABASE_OR_SKIP(db);
    PgQuery(*db,
            "CREATE TABLE Mitglieder (Nr integer, Name text);"
            "INSERT INTO Mitglieder VALUES (1, 'Müller'), (2, NULL), (3, 'Weiß & Söhne')");
    EXPECT_EQ(PgQuery(*db, "SELECT Name FROM Mitglieder ORDER BY Nr"),
              (std::vector<std::string>{"Müller", "", "Weiß & Söhne"}));
    EXPECT_EQ(PgQuery(*db, "SHOW server_encoding"), std::vector<std::string>{"UTF8"});
}

TEST(PgTestServer, ErrorsThrowWithTheServersMessage) {
    KMDTA_PG_DATABASE_OR_SKIP(db);
    try {
        PgQuery(*db, "SELECT * FROM fehlt");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("fehlt"), std::string::npos) << e.what();
    }
}

TEST(PgTestServer, DropEndsTheDatabaseAndOnlyTestDatabases) {
    KMDTA_PG_DATABASE_OR_SKIP(db);
    DropPgTestDatabase(*db);
    EXPECT_THROW(PgQuery(*db, "SELECT 1"), std::runtime_error);
    // Succeeds because the drop uses IF EXISTS.
    DropPgTestDatabase(*db);  // gone already: nothing to do

    // Keeps "?host=...&user=...", so the URIs below differ from a real one only in the name.
    const std::string query = db->substr(db->find('?'));
    for (const std::string& other :
         {"postgresql:///postgres" + query, "postgresql:///template1" + query,
          "postgresql:///t_1\";DROP DATABASE postgres;--" + query, std::string("verein.kdb")})
        EXPECT_THROW(DropPgTestDatabase(other), std::invalid_argument) << other;
}

// Without the fixture (KMDTA_TEST_PG empty) a program starts a server of its own and
// leaves nothing behind when it ends.
TEST(PgTestServer, ProgramStartedByHandBringsItsOwnServer) {
    KMDTA_PG_DATABASE_OR_SKIP(db);
    const ScratchFolder tmp("pg-own");
    const ScopedEnv noFixture("KMDTA_TEST_PG", "");
    // The child's mkdtemp folder is made under the scratch folder, so an empty scratch folder
    // afterwards shows that the child removed its server folder.
    const ScopedEnv tmpdir("TMPDIR", tmp.string());
    // /proc/self/exe names this test program, which is run again with one test selected.
    const ProgramResult run = RunProgram({fs::read_symlink("/proc/self/exe").string(),
                                          "--gtest_filter=PgTestServer.SecondConnection*"});
    EXPECT_EQ(run.status, 0) << run.Output();
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.Output();
    EXPECT_TRUE(fs::is_empty(tmp.path())) << "left behind in " << tmp.string();
}

}  // namespace
}  // namespace kmdta::test
