// "kmdta db copy": the demo database copied and copied back through the real program, and
// the refusals as a person sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hostdb/DatabaseDump.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

using kmdta::test::RunKmdta;

// Runs the program's db copy command on a demo database that the program itself writes in SetUp,
// copies it to a new file and back, and compares the end result with the start through
// DumpDatabase. Each test gets its own scratch folder: a_ is the demo database, and b_ and c_ are
// copy targets created in that order. Refusals are checked for status 1, an empty stdout, a
// message naming the command, the cause and that nothing was copied, and an untouched target.
class CliCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto demo = RunKmdta({"demo", dir_ / "demo"});
        ASSERT_EQ(demo.status, 0) << demo.Output();
    }

    kmdta::test::ScratchFolder dir_{"dbcopy"};
    // Members initialise in declaration order, so dir_ exists before these paths are built from
    // it.
    std::string a_ = dir_ / "demo" / "demo.kdb";
    std::string b_ = dir_ / "b.kdb";
    std::string c_ = dir_ / "c.kdb";
};

TEST_F(CliCopyTest, TheDemoDatabaseComesBackTheSame) {
    const auto there = RunKmdta({"db", "copy", a_, b_});
    ASSERT_EQ(there.status, 0) << there.Output();
    // This second copy's output is the one checked below, as it names b_ and c_.
    const auto back = RunKmdta({"db", "copy", b_, c_});
    ASSERT_EQ(back.status, 0) << back.Output();
    // Comparing c_ with a_ covers both copies at once without dumping the intermediate b_.
    EXPECT_EQ(hostdb::test::DumpDatabase(c_), hostdb::test::DumpDatabase(a_));

    // The program opens the copy as a host database like any other.
    const auto tables = RunKmdta({"db", "tables", c_});
    EXPECT_EQ(tables.status, 0) << tables.Output();
    EXPECT_NE(back.out.find("Datenbank " + b_ + " nach " + c_ + " kopiert."), std::string::npos)
        << back.out;
    EXPECT_NE(back.out.find("Tabelle | Datensätze\nKMDTA_Lastschriften | "), std::string::npos)
        << back.out;
    // The demo database must report five company entries; the other summaries need only be
    // present.
    for (const char* line : {"Eigenschaften: ", "Benannte Werte: ", "Firmendaten: 5\n"})
        EXPECT_NE(back.out.find(line), std::string::npos) << line << "\n" << back.out;
}

TEST_F(CliCopyTest, RefusalsSayWhyAndCopyNothing) {
    ASSERT_EQ(RunKmdta({"db", "copy", a_, b_}).status, 0);
    const std::string text = dir_ / "notiz.txt";
    std::ofstream(text) << "keine Datenbank\n";
    struct Case {
        const char* what;
        std::string source, target, says;
    };
    const Case cases[] = {
        {"target exists", a_, b_, "existiert bereits"},
        {"source is no host database", text, c_, "Datei ist keine Datenbank"},
        {"source missing", dir_ / "fehlt.kdb", c_, "existiert nicht"},
    };
    // b_ exists from the first copy, so the target-exists case must leave its dump exactly as
    // before.
    const std::string before = hostdb::test::DumpDatabase(b_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = RunKmdta({"db", "copy", c.source, c.target});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("kmdta db copy: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Nichts kopiert."), std::string::npos) << r.err;
    }
    // No case may leave c_ behind, including the two that fail on the source after c_ was named as
    // target.
    EXPECT_FALSE(std::filesystem::exists(c_));
    EXPECT_EQ(hostdb::test::DumpDatabase(b_), before);
}

TEST_F(CliCopyTest, HelpNamesBothKindsOfDatabase) {
    const auto help = RunKmdta({"db", "copy", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("postgresql://"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("SOURCE"), std::string::npos) << help.out;
}

}  // namespace
