// A unit's files get their final names only after its commit is durable: when the database
// cannot make it so, the files stay under their temporary names, the journal keeps naming
// them, and the next start finishes the unit once the commit is on disk. Nothing planted in
// an output folder is ever written through.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "FakeHost.h"
#include "common/CFiles.h"
#include "common/FileUnit.h"
#include "common/Globals.h"
#include "host/AutomationError.h"
#include "support/Environment.h"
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

// Computers sharing one database: a unit's files lie in the folders of the computer that
// wrote them, so only a start there finishes it; a start elsewhere touches nothing of it.
TEST_F(FileUnitDurability, OnlyTheComputerThatWroteAUnitFinishesIt) {
    FileUnit unit;
    {
        test::ScopedEnv computer("KMDTA_COMPUTER", "Buchhaltung-1");
        CommitOneFile(unit);
        EXPECT_FALSE(UnitOfAnotherComputer(db_).has_value());
        // Interrupted after its commit: the files keep their temporary names.
        db_.durableFails = true;
        std::string error;
        EXPECT_FALSE(unit.Publish(db_, error));
        db_.durableFails = false;
    }
    const std::string journal = db_.ReadJournal(kJournalPendingFiles);
    // A temporary file of the other computer's own, in a folder of the same name there.
    const std::string ownTemp = dir_ + "/.Gutschriften.xml.kmdta-part";
    std::ofstream(ownTemp) << "halb";

    {
        test::ScopedEnv computer("KMDTA_COMPUTER", "Buchhaltung-2");
        const auto elsewhere = UnitOfAnotherComputer(db_);
        ASSERT_TRUE(elsewhere);
        EXPECT_EQ(elsewhere->computer, "Buchhaltung-1");
        EXPECT_EQ(elsewhere->folder, "/nowhere");  // the database's folder
        const std::string text = InterruptedElsewhereText(*elsewhere);
        for (const char* part :
             {"Auf dem Rechner \"Buchhaltung-1\" ist im Ordner \"/nowhere\" ein Zahlungslauf "
              "unterbrochen worden",
              "Es wurde nichts verändert."})
            EXPECT_NE(text.find(part), std::string::npos) << text;
        try {
            FinishInterruptedWork(db_, {dir_});
            ADD_FAILURE() << "finished another computer's unit";
        } catch (const host::AutomationError& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
        ExpectWaitingUnderTemporaryName();
        EXPECT_EQ(db_.ReadJournal(kJournalPendingFiles), journal);
        EXPECT_TRUE(fs::exists(ownTemp));
    }

    test::ScopedEnv computer("KMDTA_COMPUTER", "Buchhaltung-1");
    FinishInterruptedWork(db_, {dir_});
    EXPECT_TRUE(fs::exists(final_));
    EXPECT_FALSE(fs::exists(temp_));
    EXPECT_FALSE(fs::exists(ownTemp));
    EXPECT_EQ(db_.ReadJournal(kJournalPendingFiles), "");
}

// An entry written before the journal named computers: its files are taken to be here, and
// the next start finishes it as before.
TEST_F(FileUnitDurability, AnEntryWithoutAComputerIsFinishedHere) {
    const std::string privateFolder = dir_ + "/.kmdta-part-alt123";
    fs::create_directory(privateFolder);
    temp_ = privateFolder + "/Lastschriften.xml";
    std::ofstream(temp_) << "<Document/>";
    db_.WriteJournal(kJournalPendingFiles, temp_ + "\t" + final_ + "\n");
    test::ScopedEnv computer("KMDTA_COMPUTER", "irgendwo");
    EXPECT_FALSE(UnitOfAnotherComputer(db_).has_value());
    FinishInterruptedWork(db_, {dir_});
    EXPECT_TRUE(fs::exists(final_));
    EXPECT_FALSE(fs::exists(privateFolder));
    EXPECT_EQ(db_.ReadJournal(kJournalPendingFiles), "");
}

}  // namespace

namespace {

// Someone with write access to an output folder plants a symbolic link to a file of theirs
// choosing (here "outside") at a name the program writes. Whatever the name, the outside
// file stays as it was and the write is refused with a message naming the link.
class PlantedLinks : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = scratch_.string();
        outside_ = (outsideScratch_ / "kostbar.txt").string();
        std::ofstream(outside_) << "unberührt";
        fs::permissions(outside_, fs::perms::owner_read | fs::perms::owner_write);
    }
    void Plant(const std::string& at) {
        std::error_code ec;
        fs::remove(at, ec);
        fs::create_symlink(outside_, at);
    }
    void ExpectOutsideUntouched() {
        std::ifstream in(outside_);
        std::string s((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(s, "unberührt");
        EXPECT_EQ(fs::status(outside_).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write);
    }

    test::ScratchFolder scratch_{"planted"};
    test::ScratchFolder outsideScratch_{"outside"};
    fake::FakeDatabase db_;
    std::string dir_, outside_;
};

TEST_F(PlantedLinks, AUnitRefusesALinkAtATemporaryOrFinalNameBeforeItsCommit) {
    struct Case {
        const char* what;
        bool atFinal;  // else at the temporary name, after the file was written
    };
    const Case cases[] = {{"link in place of the written temporary file", false},
                          {"link at the final name", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string final = dir_ + "/Lastschriften " + std::to_string(c.atFinal) + ".xml";
        FileUnit unit;
        const std::string temp = unit.Add(final);
        std::ofstream(temp) << "<Document/>";
        const std::string planted = c.atFinal ? final : temp;
        Plant(planted);
        std::string error;
        EXPECT_FALSE(unit.Seal(error));
        EXPECT_NE(error.find(planted), std::string::npos) << error;
        EXPECT_NE(error.find("symbolische Verknüpfung"), std::string::npos) << error;
        unit.Discard();
        ExpectOutsideUntouched();
        EXPECT_TRUE(fs::is_symlink(planted) || !c.atFinal);
        std::error_code ec;
        fs::remove(planted, ec);
    }
}

TEST_F(PlantedLinks, TemporaryFilesLieWhereNobodyElseCanPlantAnything) {
    const std::string final = dir_ + "/DTAUS0.TXT";
    // The name the program used to write under: a link there is never reached.
    Plant(dir_ + "/.DTAUS0.TXT.kmdta-part");
    FileUnit a, b;
    const std::string tempA = a.Add(final);
    const std::string tempB = b.Add(final);
    EXPECT_NE(tempA, tempB);
    for (const auto& temp : {tempA, tempB}) {
        // The final name in a hidden folder of the unit's own, which only its owner may enter.
        EXPECT_EQ(fs::path(temp).filename(), "DTAUS0.TXT");
        const fs::path privateFolder = fs::path(temp).parent_path();
        EXPECT_EQ(privateFolder.parent_path(), dir_);
        EXPECT_TRUE(IsUnfinishedWriteName(privateFolder.filename().string())) << temp;
        EXPECT_EQ(fs::symlink_status(privateFolder).permissions(), fs::perms::owner_all);
        const auto st = fs::symlink_status(temp);
        EXPECT_EQ(st.type(), fs::file_type::regular) << temp;
        EXPECT_EQ(st.permissions() & fs::perms::others_write, fs::perms::none) << temp;
    }
    a.Discard();
    b.Discard();
    EXPECT_FALSE(fs::exists(fs::path(tempA).parent_path()));
    ExpectOutsideUntouched();
}

TEST_F(PlantedLinks, CopiesAndLogsNeverWriteThroughALink) {
    CFiles files;
    const std::string source = dir_ + "/quelle.xml";
    std::ofstream(source) << "<Document/>";
    struct Case {
        const char* what;
        std::function<void(const std::string&)> write;
    };
    const Case cases[] = {
        {"backup copy", [&](const std::string& at) { files.SaveCopyOfFile(source, at); }},
        {"text appended", [&](const std::string& at) { files.CreateFile(at, "Zeile"); }},
        {"log", [&](const std::string& at) {
             gLogFile = at;
             files.WriteLog("Fehler");
             gLogFile.clear();
         }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = dir_ + "/ziel.txt";
        Plant(at);
        try {
            c.write(at);
            ADD_FAILURE() << "written through the link";
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), 70);
            EXPECT_NE(std::string(e.what()).find(at), std::string::npos) << e.what();
        }
        gLogFile.clear();
        ExpectOutsideUntouched();
    }
    // A copy over an earlier one of ours is still made.
    const std::string own = dir_ + "/eigen.xml";
    std::ofstream(own) << "alt";
    files.SaveCopyOfFile(source, own);
    std::ifstream in(own);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "<Document/>");
}

}  // namespace
