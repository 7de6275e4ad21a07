// Writes in batches and records read ahead (host::Database::BatchWrites, Table::ReadAhead,
// Table::ReadKeysAhead) must not change what a caller sees: every read meets the writes made
// before it, in the order they were made, and a write that fails fails the commit. A file
// writes at once and ignores both hints, so both engines answer alike.
#include <atomic>
#include <chrono>
#include <thread>

#include "host/Transaction.h"
#include "hostdb/HostFixture.h"
#include "support/PgTestServer.h"

namespace hostdb::test {
namespace {

using host::Variant;

class BatchTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        if (IsSkipped()) return;
        AddTable(*app_, "Quelle", {{"A", "text", ""}, {"N", "number", ""}});
        AddTable(*app_, "Ziel", {{"A", "text", ""}, {"N", "number", ""}});
        AddIndex(*app_, "Ziel", "A", {"A"});
        oids_.clear();
        for (const char* a : {"eins", "zwei", "drei"}) oids_.push_back(AddSource(a));
    }

    std::string AddSource(const std::string& a) {
        auto t = Table("Quelle");
        t->SetRecord(t->DefaultRecord());
        t->GetFields().Item("A").SetValue(Variant(a));
        t->Insert();
        return t->Oid();
    }
    // Sets N of a source record and writes it.
    void SetN(const std::string& oid, double n) {
        auto t = Table("Quelle");
        ASSERT_TRUE(t->FindOid(oid));
        t->GetFields().Item("N").SetValue(Variant(n));
        t->Write();
    }
    double N(const std::string& oid) {
        auto t = Table("Quelle");
        EXPECT_TRUE(t->FindOid(oid));
        return t->GetFields().Item("N").Value().ToDouble();
    }
    void CopyToTarget(const std::string& oid) {
        auto source = Table("Quelle");
        ASSERT_TRUE(source->FindOid(oid));
        Table("Ziel")->InsertCopy(*source, {"A", "N"}, {});
    }
    // The target's records as "A=N", in the order they were made, read by a statement of
    // its own.
    std::vector<std::string> Targets() {
        auto q = Table("Ziel")->Select("SELECT {A}, {N} FROM {} ORDER BY rid");
        q->Start();
        std::vector<std::string> rows;
        while (q->Next()) rows.push_back(q->Text(0) + "=" + q->Value(1).ToText());
        return rows;
    }

    std::vector<std::string> oids_;
};

// A record changed, copied, changed again and copied again: each copy holds what the record
// held when it was made; a record changed twice keeps the later value. Read inside the
// transaction and after its commit.
TEST_P(BatchTest, ReadsMeetEveryWriteMadeBeforeThemInOrder) {
    host::Transaction transaction(Db());
    Db().BatchWrites();
    SetN(oids_[0], 1);
    CopyToTarget(oids_[0]);
    Db().SendWrites();  // on their way while the next are held
    SetN(oids_[0], 2);
    CopyToTarget(oids_[0]);
    SetN(oids_[1], 5);
    SetN(oids_[2], 7);
    SetN(oids_[1], 6);
    CopyToTarget(oids_[1]);
    const std::vector<std::string> expected = {"eins=1", "eins=2", "zwei=6"};
    EXPECT_EQ(Targets(), expected);
    EXPECT_EQ(N(oids_[1]), 6);
    transaction.Commit();
    Reopen(true);
    EXPECT_EQ(Targets(), expected);
    EXPECT_EQ(N(oids_[0]), 2);
    EXPECT_EQ(N(oids_[1]), 6);
    EXPECT_EQ(N(oids_[2]), 7);
}

// Records read ahead answer FindOid, an id no record has included, and follow the
// table's own writes.
TEST_P(BatchTest, RecordsReadAheadFollowTheTablesWrites) {
    host::Transaction transaction(Db());
    Db().BatchWrites();
    auto t = Table("Quelle");
    const std::string unknown = "{00000000-0000-0000-0000-000000000000}";
    t->ReadAhead({oids_[0], oids_[1], unknown});
    EXPECT_FALSE(t->FindOid(unknown));
    SetN(oids_[0], 3);
    ASSERT_TRUE(t->FindOid(oids_[1]));
    EXPECT_EQ(t->GetFields().Item("A").Value().ToText(), "zwei");
    EXPECT_EQ(N(oids_[0]), 3);
    transaction.Commit();
    EXPECT_EQ(N(oids_[0]), 3);
}

// Reading ahead while writes are held, or on their way: a record changed by a held write
// reads as written, a new record held back is found, and so is its key.
TEST_P(BatchTest, ReadsAheadSeeTheWritesHeldBack) {
    host::Transaction transaction(Db());
    Db().BatchWrites();
    auto source = Table("Quelle");
    auto target = Table("Ziel");
    target->SetIndex("A");
    SetN(oids_[0], 8);
    CopyToTarget(oids_[2]);
    const std::string copy = target->Oid();
    const std::string added = AddSource("vier");
    source->ReadAhead({oids_[0], oids_[1], added});
    target->ReadKeysAhead({Variant("drei"), Variant("eins")});
    Db().SendWrites();
    SetN(oids_[1], 9);
    source->ReadAhead({oids_[0], oids_[1], oids_[2], added});
    EXPECT_EQ(N(oids_[0]), 8);
    EXPECT_EQ(N(oids_[1]), 9);
    ASSERT_TRUE(source->FindOid(added));
    EXPECT_EQ(source->GetFields().Item("A").Value().ToText(), "vier");
    target->SetIndex("A");
    ASSERT_TRUE(target->Seek(Variant("DREI")));
    EXPECT_EQ(target->Oid(), copy);
    EXPECT_FALSE(target->Seek(Variant("eins")));
    transaction.Commit();
    EXPECT_EQ(N(oids_[1]), 9);
}

// Keys read ahead answer Seek without regard to the case of A to Z, and a record copied in
// with a key that had none is found under it.
TEST_P(BatchTest, KeysReadAheadFollowTheInserts) {
    host::Transaction transaction(Db());
    Db().BatchWrites();
    auto target = Table("Ziel");
    target->SetIndex("A");
    target->ReadKeysAhead({Variant("ZWEI"), Variant("eins")});
    EXPECT_FALSE(target->Seek(Variant("zwei")));
    CopyToTarget(oids_[1]);
    const std::string copy = target->Oid();
    EXPECT_TRUE(target->Seek(Variant("Zwei")));
    EXPECT_EQ(target->Oid(), copy);
    EXPECT_FALSE(target->Seek(Variant("eins")));
    EXPECT_FALSE(target->Seek(Variant("drei")));  // not read ahead: asked for
    transaction.Commit();
    target->SetIndex("A");
    EXPECT_TRUE(target->Seek(Variant("zwei")));
}

TEST_P(BatchTest, ARollbackToASavepointDropsOnlyTheWritesAfterIt) {
    host::Transaction transaction(Db());
    Db().BatchWrites();
    SetN(oids_[0], 1);
    {
        host::Transaction inner(Db());
        SetN(oids_[1], 2);
        CopyToTarget(oids_[1]);
    }  // rolled back
    CopyToTarget(oids_[0]);
    transaction.Commit();
    EXPECT_EQ(N(oids_[0]), 1);
    EXPECT_EQ(N(oids_[1]), 0);
    EXPECT_EQ(Targets(), std::vector<std::string>{"eins=1"});
}

// A writer outside any transaction waits for another connection's transaction to end, on
// a server as on a file: the records a transaction has read stay as they were until it ends.
TEST_P(BatchTest, AWriteOutsideATransactionWaitsForAnotherWriter) {
    auto other = OpenApplication(file_, {true});
    host::Transaction transaction(Db());
    SetN(oids_[0], 1);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        auto t = other->GetDatabase().GetTables().Item("Quelle");
        if (t->FindOid(oids_[1])) {
            t->GetFields().Item("N").SetValue(Variant(9.0));
            t->Write();
        }
        written = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(written);
    transaction.Commit();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(N(oids_[1]), 9);
}

INSTANTIATE_TEST_SUITE_P(Engines, BatchTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

// On a server a held write can meet a record another program removed without the host's
// lock, or a refusal of the server: the commit fails, and nothing of the transaction stays.
class ServerBatchTest : public BatchTest {};

TEST_P(ServerBatchTest, AHeldWriteThatFailsFailsTheCommitAndUndoesEverything) {
    struct Case {
        const char* name;
        std::string sql;  // run on a connection of its own once the write is held
        bool ahead;       // the write is sent ahead before the commit
    };
    const Case cases[] = {
        {"the record removed meanwhile", "DELETE FROM t%Q WHERE oid = '%O'", false},
        {"the record removed meanwhile, sent ahead", "DELETE FROM t%Q WHERE oid = '%O'", true},
        {"the server refuses the write",
         "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE "
         "EXCEPTION 'verweigert'; END$$; CREATE TRIGGER refuse BEFORE UPDATE ON t%Q FOR EACH "
         "ROW EXECUTE FUNCTION refuse()",
         true},
        {"the connection ends while the batch is on its way",
         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
         "current_database() AND pid <> pg_backend_pid() AND backend_type = 'client backend'",
         true},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {  // a fresh database for each case
            TearDown();
            SetUp();
        }
        first = false;
        const std::string table =
            kmdta::test::PgQuery(file_, "SELECT id FROM _kal_tables WHERE name = 'Quelle'").at(0);
        std::string sql = c.sql;
        if (const auto at = sql.find("%Q"); at != std::string::npos) sql.replace(at, 2, table);
        if (const auto at = sql.find("%O"); at != std::string::npos) sql.replace(at, 2, oids_[0]);
        host::Transaction transaction(Db());
        Db().BatchWrites();
        CopyToTarget(oids_[1]);
        SetN(oids_[0], 4);
        kmdta::test::PgQuery(file_, sql);
        if (c.ahead) {
            Db().SendWrites();
            // The next call meets the failure; one that lets it pass cannot commit either.
            try {
                CopyToTarget(oids_[2]);
            } catch (const host::AutomationError&) {
            }
        }
        EXPECT_THROW(transaction.Commit(), host::AutomationError);
        Reopen(true);
        EXPECT_TRUE(Targets().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerBatchTest,
                         ::testing::Values(kmdta::test::Engine::PostgreSQL),
                         kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
