// Each exchange file is a unit of work: its entries are transmitted (in its file, out of the
// list, backed up, archived, confirmed) or, whatever fails or strikes in between, not at
// all. Faults are injected at every step of a file: the library's end and note, the
// database's writes, an interrupted run, a second run and another writer.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <tuple>

#include "SepaFixture.h"
#include "common/RunGuard.h"
#include "host/Transaction.h"
#include "hostdb/Dialect.h"
#include "support/Environment.h"
#include "support/InjectedFault.h"

namespace kmdta::test {
namespace {

using host::Date;

const Date k0103 = Date::FromParts(2030, 3, 1);

// The three folders of a run and every file in them, hidden ones included.
std::vector<std::string> AllFiles(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const char* folder : {"Austauschdateien", "Begleitzettel", "Sicherungen"}) {
        std::error_code ec;
        for (const auto& e :
             std::filesystem::directory_iterator(dir / "AddOns" / "KMDTA" / folder, ec))
            out.push_back(std::string(folder) + "/" + e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class SepaUnitBase : public SepaFixtureBase {
protected:
    // Two files: a first debit with one accepted and one refused entry, a follow-up debit
    // with one accepted entry.
    void AddTwoFiles() {
        first_ = AddDebit({.name = "Erst", .datum = k0103, .folge = "E", .mandat = "M-1"});
        refused_ = AddDebit(
            {.name = "Falsch", .iban = "DE00123", .datum = k0103, .folge = "E", .mandat = "M-2"});
        follow_ = AddDebit({.name = "Folge", .datum = k0103, .folge = "F", .mandat = "M-3"});
    }

    // Nothing of a run happened: every entry waits in the list unmarked, the refused one
    // with its reason, and nothing was written anywhere.
    void ExpectNothingTransmitted() {
        EXPECT_EQ(AllFiles(dir_), std::vector<std::string>{});
        const auto list = Rows("KMDTA_Lastschriften");
        EXPECT_EQ(list.size(), 3u);
        for (const auto& row : list) EXPECT_EQ(row.at("BLZ"), "") << row.at("ZAHLER");
        EXPECT_TRUE(Rows("KMDTA_LastschriftenArchiv").empty());
        EXPECT_TRUE(Rows("KMDTA_LastschriftenSicherung").empty());
        for (const auto& row : Rows("Rechnungen")) EXPECT_EQ(row.at("Lastschrift"), "");
    }
    void ExpectRefusalKept() {
        EXPECT_EQ(RowOf("KMDTA_Lastschriften", refused_.entry).at("BANK"),
                  "Ungültige IBAN-Kontonummer");
    }
    bool MessageContains(const std::string& what) {
        for (const auto& m : Messages())
            if (m.find(what) != std::string::npos) return true;
        return false;
    }

    // The run lock's file, beside the database file or, for a database on the server, in
    // the working folder.
    std::string LockFile() { return RunLockFile(Db().DatabaseFileName()); }

    DebitIds first_, refused_, follow_;
};

class SepaUnit : public SepaUnitBase, public ::testing::WithParamInterface<Engine> {
protected:
    Engine TestEngine() const override { return GetParam(); }
};

// A table of faults, each on both engines.
template <class Fault>
class SepaFaultTable : public SepaUnitBase,
                       public ::testing::WithParamInterface<std::tuple<Engine, Fault>> {
protected:
    Engine TestEngine() const override { return std::get<0>(this->GetParam()); }
    const Fault& TheFault() const { return std::get<1>(this->GetParam()); }

public:
    // "<fault>_<engine>"
    static std::string Name(const ::testing::TestParamInfo<std::tuple<Engine, Fault>>& info) {
        return std::string(Fault::NameOf(std::get<1>(info.param))) + "_" +
               EngineName({std::get<0>(info.param), info.index});
    }
};

// ---- the library fails to write --------------------------------------------------------

struct LibraryFault {
    const char* function;
    const char* after;    // calls let through before the fault
    const char* message;  // what the user is told
    bool firstFileSent;   // the file before the failing one went out

    static std::string NameOf(const LibraryFault& f) {
        return std::string(f.function) + "After" + f.after;
    }
};

void PrintTo(const LibraryFault& f, std::ostream* os) { *os << f.function << " after " << f.after; }

using SepaLibraryFault = SepaFaultTable<LibraryFault>;

TEST_P(SepaLibraryFault, FailedFileIsUndoneAndTheRunFails) {
    const LibraryFault& fault = TheFault();
    AddTwoFiles();
    ScopedEnv real("KMDTA_REAL_PAYLIB", KMDTA_BINARY_DIR "/libsevdta30.so");
    ScopedEnv faulty("KMDTA_PAYLIB", KMDTA_BINARY_DIR "/tests/sepa/libfaulty_paylib.so");
    ScopedEnv which("KMDTA_PAYLIB_FAULT", fault.function);
    ScopedEnv after("KMDTA_PAYLIB_FAULT_AFTER", fault.after);

    EXPECT_EQ(Run(), "");
    EXPECT_TRUE(MessageContains(fault.message)) << ::testing::PrintToString(Messages());
    ExpectRefusalKept();
    if (!fault.firstFileSent) {
        ExpectNothingTransmitted();
        return;
    }
    // The first file went out whole; the second one's entry waits unmarked.
    const auto files = AllFiles(dir_);
    ASSERT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
    for (const auto& f : files) EXPECT_NE(f.find("_Erst."), std::string::npos) << f;
    EXPECT_EQ(Count(Xml(Files("Austauschdateien")[0]), "<DrctDbtTxInf>"), 1);
    const auto list = Rows("KMDTA_Lastschriften");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(RowOf("KMDTA_Lastschriften", follow_.entry).at("BLZ"), "");
    EXPECT_EQ(Rows("KMDTA_LastschriftenArchiv").size(), 1u);
    EXPECT_TRUE(MessageContains("Der Lauf wurde vorzeitig beendet."));
    EXPECT_TRUE(MessageContains("Es wurden 1 Austauschdateien erstellt."));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SepaLibraryFault,
    ::testing::Combine(
        kAllEngines,
        ::testing::Values(
            LibraryFault{"FileEnd", "0", "Die SEPA-Datei konnte nicht geschrieben werden:", false},
            LibraryFault{"FileEnd", "1", "Die SEPA-Datei konnte nicht geschrieben werden:", true},
            LibraryFault{"ExportHTML", "0",
                         "Der Begleitzettel konnte nicht geschrieben werden:", false})),
    SepaLibraryFault::Name);

// A library older than sevSEPA_LastRefusal: the entry gets the text of the code alone.
TEST_P(SepaUnit, OlderLibraryGivesThePlainText) {
    ScopedEnv real("KMDTA_REAL_PAYLIB", KMDTA_BINARY_DIR "/libsevdta30.so");
    ScopedEnv faulty("KMDTA_PAYLIB", KMDTA_BINARY_DIR "/tests/sepa/libfaulty_paylib.so");
    const std::string entry = AddDebit({.bic = "COBADEFFXXX"}).entry;
    Run();
    EXPECT_EQ(RowOf("KMDTA_Lastschriften", entry).at("BANK"), "Ungültige BIC");
}

// ---- the database refuses a write of the unit --------------------------------------------

struct DatabaseFault {
    const char* name;
    const char* table;
    const char* event;      // the trigger's event on the table's storage
    const char* condition;  // when it strikes (FailWrites)
    bool refusalKept;       // the refused entry was reached before the fault
    bool firstFileSent;     // the fault struck in the second file

    static const char* NameOf(const DatabaseFault& f) { return f.name; }
};

void PrintTo(const DatabaseFault& f, std::ostream* os) { *os << f.name; }

using SepaDatabaseFault = SepaFaultTable<DatabaseFault>;

TEST_P(SepaDatabaseFault, FileWhoseDatabaseWorkFailsIsUndone) {
    const DatabaseFault& fault = TheFault();
    AddTwoFiles();
    FailWrites(file_, fault.table, fault.event, fault.condition);

    EXPECT_EQ(Run(), "");
    if (fault.firstFileSent) {
        EXPECT_EQ(Files("Austauschdateien").size(), 1u);
        EXPECT_EQ(Rows("KMDTA_Lastschriften").size(), 2u);
        EXPECT_EQ(RowOf("KMDTA_Lastschriften", follow_.entry).at("BLZ"), "");
        EXPECT_EQ(Rows("KMDTA_LastschriftenArchiv").size(), 1u);
    } else {
        ExpectNothingTransmitted();
    }
    if (fault.refusalKept) ExpectRefusalKept();

    // Without the fault the next run sends every valid entry exactly once.
    StopFailingWrites(file_);
    ui_->messages.clear();
    EXPECT_NE(Run(), "");
    EXPECT_EQ(Rows("KMDTA_Lastschriften").size(), 1u);
    EXPECT_EQ(Files("Austauschdateien").size(), 2u);
    EXPECT_EQ(Rows("KMDTA_LastschriftenArchiv").size(), 2u);
}

// BLZ is the third field of the list (c2), the transmitted mark "OK".
INSTANTIATE_TEST_SUITE_P(
    Faults, SepaDatabaseFault,
    ::testing::Combine(
        kAllEngines,
        ::testing::Values(DatabaseFault{"MarkingTheEntry", "KMDTA_Lastschriften", "BEFORE UPDATE",
                                        "NEW.c2 = 'OK'", false, false},
                          DatabaseFault{"BackupOfTheFirstEntry", "KMDTA_LastschriftenSicherung",
                                        "BEFORE INSERT", "true", false, false},
                          DatabaseFault{"ArchiveOfTheSecondAccepted", "KMDTA_LastschriftenArchiv",
                                        "BEFORE INSERT", "(SELECT count(*) FROM t_self) >= 1", true,
                                        true},
                          // The confirmation steps log their own failures and go on; a write the
                          // database refused is no such failure.
                          DatabaseFault{"ConfirmationOfTheFirstEntry", "Rechnungen",
                                        "BEFORE UPDATE", "true", false, false},
                          DatabaseFault{"PaymentBookingOfTheFirstEntry", "Rechnungszahlungen",
                                        "BEFORE INSERT", "true", false, false})),
    SepaDatabaseFault::Name);

// A file of more entries than the run reads ahead at once: on a server its writes go in
// batches, the first sent while the rest are handed to the library. A write the database
// refuses in the batch sent ahead, or in the one held until the commit, undoes the whole
// file as any other; the next run sends every entry exactly once.
TEST_P(SepaUnit, ALargeFileWhoseArchiveWriteFailsIsUndoneWhole) {
    constexpr int kEntries = 1500;
    {
        host::Transaction setup(app_->GetDatabase());
        for (int i = 0; i < kEntries; ++i)
            AddDebit({.name = "Nr" + std::to_string(i), .mandat = "M-" + std::to_string(i)});
        setup.Commit();
    }
    for (const int failing : {500, 1200}) {
        SCOPED_TRACE(failing);
        FailWrites(file_, "KMDTA_LastschriftenArchiv", "BEFORE INSERT",
                   "NEW.c0 = 'Anna Nr" + std::to_string(failing) + "'");
        ui_->messages.clear();
        EXPECT_EQ(Run(), "");
        EXPECT_EQ(AllFiles(dir_), std::vector<std::string>{});
        const auto list = Rows("KMDTA_Lastschriften");
        EXPECT_EQ(list.size(), static_cast<size_t>(kEntries));
        EXPECT_EQ(std::count_if(list.begin(), list.end(),
                                [](const Row& row) { return !row.at("BLZ").empty(); }),
                  0);
        EXPECT_TRUE(Rows("KMDTA_LastschriftenArchiv").empty());
        EXPECT_TRUE(Rows("KMDTA_LastschriftenSicherung").empty());
        EXPECT_TRUE(Rows("Rechnungszahlungen").empty());
        StopFailingWrites(file_);
    }
    EXPECT_NE(Run(), "");
    EXPECT_TRUE(Rows("KMDTA_Lastschriften").empty());
    EXPECT_EQ(Rows("KMDTA_LastschriftenArchiv").size(), static_cast<size_t>(kEntries));
    const auto files = Files("Austauschdateien");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Count(Xml(files[0]), "<DrctDbtTxInf>"), kEntries);
}

// Entries whose files were committed but that cannot leave the list at the end of the run
// make the run a failure, and no later run starts while they are there.
TEST_P(SepaUnit, TransmittedEntriesThatCannotLeaveTheListAreNeverSentAgain) {
    AddTwoFiles();
    FailWrites(file_, "KMDTA_Lastschriften", "BEFORE DELETE");
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(Files("Austauschdateien").size(), 2u);
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(Files("Austauschdateien").size(), 2u);

    StopFailingWrites(file_);
    EXPECT_NE(Run(), "");
    EXPECT_EQ(Files("Austauschdateien").size(), 2u);
    EXPECT_EQ(Rows("KMDTA_Lastschriften").size(), 1u);
    EXPECT_EQ(Rows("KMDTA_LastschriftenArchiv").size(), 2u);
}

// ---- what an interrupted run left -----------------------------------------------------------

TEST_P(SepaUnit, NextStartFinishesACommittedUnitAndRemovesUnfinishedWrites) {
    AddTwoFiles();
    const auto folder = dir_ / "AddOns" / "KMDTA" / "Austauschdateien";
    std::filesystem::create_directories(folder);
    const std::string committed = (folder / "Lastschriften vom A.xml").string();
    const std::string temp = (folder / ".Lastschriften vom A.xml.kmdta-part").string();
    { std::ofstream(temp) << "<Document/>"; }
    for (const char* leftover :
         {".Lastschriften vom B.xml.kmdta-part", "..Lastschriften vom B.xml.kmdta-part.Ab12Cd",
          ".Lastschriften vom C.xml.x1Y2z3"})
        std::ofstream(folder / leftover) << "halb";
    std::ofstream(folder / ".eigene Notiz") << "bleibt";
    Db().BeginTransaction();
    Db().WriteJournal("KMDTA_PendingFiles", temp + "\t" + committed + "\n");
    Db().CommitTransaction();
    // An entry marked and archived by the interrupted run (its unit commits both): its
    // file went out.
    auto ls = Table("KMDTA_Lastschriften");
    ASSERT_TRUE(ls->FindOid(first_.entry, 0));
    ls->GetFields().Item("BLZ").SetValue(host::Variant("OK"));
    ls->Write(0);
    Insert(*Table("KMDTA_LastschriftenArchiv"),
           {{"DupCheck", ls->GetFields().Item("DupCheck").Value()}});

    EXPECT_NE(Run(), "");
    EXPECT_EQ(Read(committed), "<Document/>");
    EXPECT_EQ(Db().ReadJournal("KMDTA_PendingFiles"), "");
    const auto names = Files("Austauschdateien");
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }),
        1);  // only the user's own hidden file
    EXPECT_TRUE(std::filesystem::exists(folder / ".eigene Notiz"));
    // The marked entry was not sent again: only the follow-up debit went into a new file.
    EXPECT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
    EXPECT_TRUE(Rows("KMDTA_Lastschriften").size() == 1u);
    EXPECT_EQ(RowOf("KMDTA_Lastschriften", refused_.entry).at("BANK"),
              "Ungültige IBAN-Kontonummer");
}

// ---- one run at a time ------------------------------------------------------------------------

TEST_P(SepaUnit, SecondRunOrRecoveryWhileOneIsActiveIsRefusedAndChangesNothing) {
    AddTwoFiles();
    const int fd = ::open(LockFile().c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"sepa", [&] { return !Run().empty(); }},
        {"recover-sepa", [&] { return Recover(); }},
        {"dtaus",
         [&] {
             CKMDTA addon;
             addon.CreateLists(*app_);
             return !addon.LastCallFailed();
         }},
        {"recover-dtaus", [&] { return CKMDTA().RecoverLastEntries(*app_); }},
    };
    for (const auto& [name, call] : calls) {
        ui_->messages.clear();
        EXPECT_FALSE(call()) << name;
        ASSERT_EQ(ui_->messages.size(), 1u) << name;
        EXPECT_EQ(ui_->messages[0].text, kRunAlreadyActive) << name;
        EXPECT_EQ(ui_->messages[0].flags, host::mb::Critical) << name;
    }
    ::close(fd);
    ExpectNothingTransmitted();

    EXPECT_NE(Run(), "");  // the lock went with its holder
}

// Offices reach a shared database through a second name: a symbolic link, a relative path.
// The lock belongs to the file, whatever name the run was started with.
TEST_P(SepaUnit, TheRunLockIsTheSameThroughEveryNameOfTheFile) {
    KMDTA_SQLITE_ONLY(GetParam());
    AddTwoFiles();
    const auto link = dir_ / "kasse.kdb";
    std::filesystem::create_symlink("test.kdb", link);
    const std::string relative =
        std::filesystem::relative(file_, std::filesystem::current_path()).string();
    for (const std::string& name :
         {file_, link.string(), relative, (dir_ / "." / "test.kdb").string()})
        EXPECT_EQ(RunLockFile(name), RunLockFile(file_)) << name;

    const int fd = ::open(RunLockFile(file_).c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    app_ = hostdb::OpenApplication(link.string(), {true});
    ui_->messages.clear();
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text, kRunAlreadyActive);
    ::close(fd);
    ExpectNothingTransmitted();
}

// A link planted at the lock's name would have the run create a file elsewhere and lock
// that one: the run refuses to start, and nothing appears at the link's target.
TEST_P(SepaUnit, ALinkAtTheLockNameIsNotFollowed) {
    AddTwoFiles();
    const auto outside = dir_ / "anderswo";
    std::filesystem::create_symlink(outside, LockFile());
    ui_->messages.clear();
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_NE(ui_->messages[0].text.find(LockFile()), std::string::npos) << ui_->messages[0].text;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside)));
    ExpectNothingTransmitted();
}

// Two names by a hard link would give SQLite two logs of one file.
TEST_P(SepaUnit, ADatabaseWithASecondHardLinkedNameIsNotOpened) {
    KMDTA_SQLITE_ONLY(GetParam());
    const auto second = dir_ / "zweit.kdb";
    std::filesystem::create_hard_link(file_, second);
    for (const auto& name : {std::filesystem::path(file_), second})
        EXPECT_THROW(hostdb::OpenApplication(name.string(), {true}), host::AutomationError) << name;
    std::filesystem::remove(second);
    EXPECT_NO_THROW(hostdb::OpenApplication(file_, {true}));
}

// The mark "OK" that no run set (an import, an edit) is not taken for transmitted: the
// entry stays, unmarked, with the reason, and is sent by the run.
TEST_P(SepaUnit, AnEntryMarkedOkByAnyoneButTheRunIsNotRemovedButSent) {
    AddTwoFiles();
    const std::pair<std::string, const char*> marks[] = {{first_.entry, "ok"},
                                                         {follow_.entry, "OK"}};
    for (const auto& [oid, mark] : marks) {
        auto t = Table("KMDTA_Lastschriften");
        ASSERT_TRUE(t->FindOid(oid, 0));
        t->ReadRecord();
        t->GetFields().Item("BLZ").SetValue(host::Variant(mark));
        t->Write(0);
    }
    ui_->messages.clear();
    EXPECT_NE(Run(), "");
    const auto messages = Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.find("ohne von einem Zahlungslauf übertragen") != std::string::npos;
    })) << ::testing::PrintToString(messages);
    // Both were sent (two files), neither lost.
    EXPECT_EQ(Files("Austauschdateien").size(), 2u);
    EXPECT_EQ(Rows("KMDTA_LastschriftenArchiv").size(), 2u);
    EXPECT_EQ(Rows("KMDTA_Lastschriften").size(), 1u);  // the refused one
}

TEST_P(SepaUnit, DatabaseThatCannotBeWrittenIsRefusedBeforeAnyFile) {
    AddTwoFiles();
    // The first write of a run is its start mark in the journal.
    Db().BeginTransaction();
    Db().WriteJournal("KMDTA_LastStart", "x");
    Db().CommitTransaction();
    FailStorageWrites(file_, "_kal_journal", "BEFORE UPDATE", "true",
                      "attempt to write a readonly database");

    EXPECT_EQ(Run(), "");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_NE(ui_->messages[0].text.find("kann nicht geändert werden"), std::string::npos);
    EXPECT_NE(ui_->messages[0].text.find("readonly"), std::string::npos);
    ExpectNothingTransmitted();
    EXPECT_EQ(RowOf("KMDTA_Lastschriften", refused_.entry).at("BANK"), "");
}

// Another program writing the same database holds its lock for a moment: the run waits for
// it instead of failing. The lock is SQLite's of the file, or on the server the write lock
// of a transaction of another connection.
TEST_P(SepaUnit, RunWaitsForAnotherWriter) {
    AddTwoFiles();
    sqlite3* other = nullptr;
    std::string otherError;
    std::thread holder;
    if (OnServer()) {
        const std::string key =
            std::to_string(hostdb::kLockSpace) + ", " + std::to_string(hostdb::kWriteLock);
        holder = std::thread([&] {
            try {
                PgQuery(file_, "BEGIN; SELECT pg_advisory_xact_lock(" + key +
                                   "); SELECT pg_sleep(1.5); COMMIT");
            } catch (const std::exception& e) {
                otherError = e.what();
            }
        });
        // The run starts once the other transaction holds the lock.
        const std::string held =
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND "
            "classid = " +
            std::to_string(hostdb::kLockSpace) +
            " AND objid = " + std::to_string(hostdb::kWriteLock);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (PgQuery(file_, held) != std::vector<std::string>{"1"}) {
            if (std::chrono::steady_clock::now() > deadline) {
                holder.join();
                FAIL() << "the other transaction never held the lock: " << otherError;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } else {
        ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        holder = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    const std::string summary = Run();
    holder.join();
    sqlite3_close(other);
    EXPECT_EQ(otherError, "");
    EXPECT_EQ(summary.rfind("Es wurden 2 Austauschdateien erstellt.", 0), 0u) << summary;
    EXPECT_EQ(Rows("KMDTA_Lastschriften").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, SepaUnit, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
