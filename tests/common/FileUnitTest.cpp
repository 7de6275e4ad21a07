// A unit's files get their final names only after its commit is durable: when the database
// cannot make it so, the files stay under their temporary names, the journal keeps naming
// them, and the next start finishes the unit once the commit is on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeHost.h"
#include "common/FileUnit.h"
#include "host/AutomationError.h"
#include "support/ScratchFolder.h"

using namespace kmdta;
namespace fs = std::filesystem;

namespace {

class FileUnitDurability : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = scratch_.string();
        final_ = dir_ + "/Lastschriften.xml";
    }

    // A unit with one written file, recorded in the journal and committed.
    void CommitOneFile(FileUnit& unit) {
        temp_ = unit.Add(final_);
        std::ofstream(temp_) << "<Document/>";
        std::string error;
        ASSERT_TRUE(unit.Seal(error)) << error;
        unit.Record(db_);
    }
    void ExpectWaitingUnderTemporaryName() {
        EXPECT_FALSE(fs::exists(final_));
        EXPECT_TRUE(fs::exists(temp_));
        EXPECT_NE(db_.ReadJournal(kJournalPendingFiles).find(final_), std::string::npos);
    }

    test::ScratchFolder scratch_{"unit"};
    fake::FakeDatabase db_;
    std::string dir_, final_, temp_;
};

TEST_F(FileUnitDurability, PublishWaitsForADurableCommitAndTheNextStartFinishes) {
    FileUnit unit;
    CommitOneFile(unit);
    db_.durableFails = true;
    std::string error;
    EXPECT_FALSE(unit.Publish(db_, error));
    EXPECT_NE(error.find("fsync failed"), std::string::npos) << error;
    unit.Discard();  // the committed unit's files are not the caller's to remove
    ExpectWaitingUnderTemporaryName();

    // The next start while the disk still refuses: an error, nothing renamed.
    EXPECT_THROW(FinishInterruptedWork(db_, {dir_}), host::AutomationError);
    ExpectWaitingUnderTemporaryName();

    db_.durableFails = false;
    FinishInterruptedWork(db_, {dir_});
    EXPECT_TRUE(fs::exists(final_));
    EXPECT_FALSE(fs::exists(temp_));
    EXPECT_EQ(db_.ReadJournal(kJournalPendingFiles), "");
}

}  // namespace
