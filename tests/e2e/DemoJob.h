// A job on the demo database as a user runs it, once in each engine: `kmdta demo FOLDER`
// makes the file; on the server, `kmdta db copy` puts it into a new database there. Every
// command runs in FOLDER, where the add-on keeps the folders of a database on a server (and
// finds the demo's bank data).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Engines.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace kmdta::test {

class DemoJob : public ::testing::TestWithParam<Engine> {
protected:
    explicit DemoJob(const char* purpose) : dir_(purpose) {}

    void SetUp() override {
        const std::string file = (dir_ / "demo.kdb").string();
        const auto target = NewDatabaseTarget(GetParam(), file);
        if (!target) GTEST_SKIP() << PgUnavailableReason();
        ASSERT_EQ(RunKmdta({"demo", dir_.string()}).status, 0);
        if (*target != file) {
            const ProgramResult copy = RunKmdta({"db", "copy", file, *target});
            ASSERT_EQ(copy.status, 0) << copy.Output();
            std::filesystem::remove(file);
        }
        db_ = *target;
    }
    void TearDown() override {
        if (GetParam() == Engine::PostgreSQL && !db_.empty()) DropPgTestDatabase(db_);
    }

    // "kmdta <command> <database> <more>"
    ProgramResult Kmdta(const std::string& command, std::vector<std::string> more = {}) {
        more.insert(more.begin(), {command, Db()});
        return RunKmdta(more, {.folder = dir_.path()});
    }
    // The DB argument: the file or the server database's URI.
    const std::string& Db() const { return db_; }

    ScratchFolder dir_;

private:
    std::string db_;
};

}  // namespace kmdta::test
