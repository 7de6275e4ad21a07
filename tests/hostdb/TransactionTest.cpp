// A transaction SQLite rolls back on its own (a full disk, an I/O error) stays failed for the
// host: no later write of the unit reaches the file on its own, and the commit raises.
#include <gtest/gtest.h>

#include "host/AutomationError.h"
#include "hostdb/Core.h"
#include "support/ScratchFolder.h"

namespace hostdb::test {
namespace {

long Count(Connection& conn) {
    Statement st(conn, "SELECT count(*) FROM t");
    st.Step();
    return static_cast<long>(st.Int(0));
}

TEST(HostTransaction, AfterSQLiteRolledItBackEveryLaterWriteAndTheCommitFail) {
    kmdta::test::ScratchFolder scratch("transaction");
    const std::string file = (scratch.path() / "t.kdb").string();
    {
        Core core(file, true, true);
        core.Conn().Exec("CREATE TABLE t(x)");
        Statement pages(core.Conn(), "PRAGMA page_count");
        pages.Step();
        // The file may grow by a few pages only: a large row fills the "disk".
        core.Conn().Exec("PRAGMA max_page_count=" + std::to_string(pages.Int(0) + 2));

        core.Begin();
        Statement insert(core.Conn(), "INSERT INTO t VALUES(?)");
        insert.Bind(1, std::string_view("erste Zeile der Einheit")).Run();
        const std::string large(200000, 'x');
        EXPECT_THROW(insert.Bind(1, std::string_view(large)).Run(), host::AutomationError);
        ASSERT_TRUE(sqlite3_get_autocommit(core.Conn().get()))
            << "SQLite kept the transaction; this test needs one it rolls back";

        // Without the host's check this row would be committed at once, alone.
        EXPECT_THROW(insert.Bind(1, std::string_view("OK")).Run(), host::AutomationError);
        EXPECT_THROW(core.Conn().Exec("INSERT INTO t VALUES('Journal')"), host::AutomationError);
        EXPECT_THROW(core.Begin(), host::AutomationError);  // a savepoint would begin anew
        EXPECT_THROW(core.Commit(), host::AutomationError);
        EXPECT_EQ(core.Depth(), 0);

        // The next transaction works as usual.
        core.Begin();
        insert.Bind(1, std::string_view("neu")).Run();
        core.Commit();
    }
    Core again(file, false, true);
    EXPECT_EQ(Count(again.Conn()), 1);
}

}  // namespace
}  // namespace hostdb::test
