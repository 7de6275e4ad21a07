// Tables, fields, records, navigation, indexes and object ids of the embedded host.
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <thread>

#include "host/AutomationError.h"
#include "hostdb/HostFixture.h"

namespace hostdb::test {
namespace {

using host::Variant;

class TableTest : public HostFixture {};

TEST_P(TableTest, StandardTablesHaveTheirFieldsAndIndexes) {
    auto& tables = Db().GetTables();
    ASSERT_EQ(tables.Count(), 4);  // the three of the debit list and the returns
    for (const char* name :
         {"KMDTA_Lastschriften", "KMDTA_LastschriftenSicherung", "KMDTA_LastschriftenArchiv"}) {
        auto t = tables.Item(name);
        // The twenty of the first version, then the payment key, the end-to-end id and
        // what changed of the mandate since its last debit.
        EXPECT_EQ(t->GetFields().Count(), 26) << name;
        const char* const added[] = {
            "ZahlungsinstrumenteKz", "Zahlungsschluessel", "EndToEndId", "MandatBisher",
            "GlaeubigerIDBisher",    "IBANBisher",         "Bankwechsel"};
        for (int i = 0; i < static_cast<int>(std::size(added)); ++i)
            EXPECT_EQ(t->GetFields().Item(19 + i).Name(), added[i]);
    }
    EXPECT_EQ(FieldTypes(*app_, "KMDTA_Lastschriften")[5], "currency");
    EXPECT_EQ(IndexNames(*app_, "KMDTA_Lastschriften"),
              (std::vector<std::string>{"Ausgabe", "Zahlungsschluessel", "DupCheck"}));
    EXPECT_EQ(IndexNames(*app_, "KMDTA_LastschriftenArchiv"),
              (std::vector<std::string>{"DupCheck", "Zahlungsschluessel"}));
    EXPECT_TRUE(tables.Exists("KMDTA_Ruecklastschriften"));
}

TEST_P(TableTest, NamesMatchWithoutRegardToCaseAndGiveTheSameObject) {
    auto& tables = Db().GetTables();
    auto a = tables.Item("KMDTA_LastschriftenSicherung");
    auto b = tables.Item("KMDTA_Lastschriftensicherung");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(tables.Item(1).get(), a.get());
    EXPECT_TRUE(tables.Exists("kmdta_lastschriften"));
    EXPECT_TRUE(a->GetFields().Exists("zahler"));
    EXPECT_EQ(a->GetFields().Item("herkunftstabelle").Name(), "HerkunftsTabelle");
}

TEST_P(TableTest, UnknownOrCraftedNamesAreItemNotFound) {
    auto& tables = Db().GetTables();
    for (const char* name : {"Nope", "KMDTA_Lastschriften; DROP TABLE t1", "\"t1\"",
                             "KMDTA_Lastschriften\" --", "sqlite_master", "_kal_tables"}) {
        EXPECT_FALSE(tables.Exists(name)) << name;
        try {
            tables.Item(name);
            ADD_FAILURE() << name;
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::ItemNotFound) << name;
        }
    }
    auto t = Table("KMDTA_Lastschriften");
    for (const char* field : {"c0", "rid", "oid", "ZAHLER' OR 1=1 --"}) {
        EXPECT_FALSE(t->GetFields().Exists(field)) << field;
        EXPECT_THROW(t->GetFields().Item(field), host::AutomationError) << field;
    }
    EXPECT_THROW(t->SetIndex("Ausgabe; DELETE FROM t1"), host::AutomationError);
}

TEST_P(TableTest, CraftedNamesAreRefusedWhenTablesAreCreated) {
    for (const char* name : {"x; DROP TABLE t1", "a b", "\"q\"", "1abc", "", "a-b"}) {
        EXPECT_THROW(AddTable(*app_, name, {{"F", "text", ""}}), host::AutomationError) << name;
        EXPECT_THROW(AddTable(*app_, "Good", {{name, "text", ""}}), host::AutomationError) << name;
    }
    EXPECT_THROW(AddTable(*app_, "kmdta_lastschriften", {{"F", "text", ""}}),
                 host::AutomationError);
    EXPECT_THROW(AddTable(*app_, "Good", {{"F", "text", ""}, {"f", "number", ""}}),
                 host::AutomationError);
    EXPECT_THROW(AddTable(*app_, "Good", {{"F", "blob", ""}}), host::AutomationError);
    EXPECT_EQ(Db().GetTables().Count(), 4);
}

TEST_P(TableTest, DefaultRecordInsertAndObjectIds) {
    AddTable(*app_, "Adressen",
             {{"Name", "text", "unbekannt"},
              {"Land", "text", "DE"},
              {"Saldo", "currency", "0"},
              {"Seit", "date", ""},
              {"Aktiv", "boolean", "true"},
              {"Rabatt", "number", "2,5"}});
    auto t = Table("Adressen");
    auto defaults = t->DefaultRecord();
    ASSERT_EQ(defaults.size(), 6u);
    EXPECT_EQ(defaults[0], Variant("unbekannt"));
    EXPECT_EQ(defaults[2], Variant(host::Currency{0}));
    EXPECT_TRUE(defaults[3].IsNull());
    EXPECT_EQ(defaults[4], Variant(true));
    EXPECT_EQ(defaults[5], Variant(2.5));

    std::set<std::string> oids;
    for (int i = 0; i < 50; ++i) {
        t->SetRecord(defaults);
        t->GetFields().Item("Name").SetValue("N" + std::to_string(i));
        t->Insert();
        const std::string oid = t->Oid();
        static const std::regex kGuid(
            "\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
        EXPECT_TRUE(std::regex_match(oid, kGuid)) << oid;
        oids.insert(oid);
    }
    EXPECT_EQ(oids.size(), 50u);
    EXPECT_EQ(t->RecordCount(), 50);

    // Object ids survive reopening the file and still find their record.
    const std::string some = *oids.begin();
    t.reset();
    Reopen(true);
    t = Table("Adressen");
    ASSERT_TRUE(t->FindOid(some));
    EXPECT_EQ(t->Oid(), some);
    EXPECT_EQ(t->GetFields().Item("Land").Value(), Variant("DE"));
    EXPECT_FALSE(t->FindOid("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(t->Oid(), some);  // a failed FindOid leaves the table where it was
}

TEST_P(TableTest, FieldValuesConvertToTheFieldType) {
    AddTable(*app_, "T",
             {{"Betrag", "currency", ""},
              {"Datum", "date", ""},
              {"Zahl", "number", ""},
              {"Text", "text", ""}});
    auto t = Table("T");
    t->SetRecord(t->DefaultRecord());
    auto& f = t->GetFields();
    f.Item("Betrag").SetValue("1.234,5");
    f.Item("Datum").SetValue("2024-03-05");
    f.Item("Zahl").SetValue("12.5");
    f.Item("Text").SetValue(12.5);
    t->Insert();
    ASSERT_TRUE(t->FindOid(t->Oid()));
    EXPECT_EQ(f.Item("Betrag").Value().ToText(), "1234,50");
    EXPECT_EQ(f.Item("Datum").Value().ToText(), "05.03.2024");
    EXPECT_EQ(f.Item("Zahl").Value().ToText(), "12,5");
    EXPECT_EQ(f.Item("Text").Value(), Variant("12,5"));
    const std::pair<const char*, const char*> refused[] = {{"Datum", "kein Datum"},
                                                           {"Datum", "30.02.2024"},
                                                           {"Zahl", "nan"},
                                                           {"Betrag", "inf"},
                                                           {"Zahl", "12 EUR"}};
    for (const auto& [field, text] : refused) {
        try {
            f.Item(field).SetValue(text);
            ADD_FAILURE() << field << " = " << text;
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::TypeMismatch) << text;
        }
    }
}

TEST_P(TableTest, WriteAndReadRecordOnARecordDeletedMeanwhileRaiseRecordGone) {
    const std::string oid = AddEntry("Meier", "L", "2024-03-05", "E");
    auto list = Table("KMDTA_Lastschriften");
    // A second connection deletes the record behind the first one's back.
    {
        auto other = OpenApplication(file_, {true});
        auto t = other->GetDatabase().GetTables().Item("KMDTA_Lastschriften");
        ASSERT_TRUE(t->FindOid(oid));
        t->Delete();
    }
    for (int step = 0; step < 2; ++step) {
        try {
            if (step == 0) {
                list->GetFields().Item("BLZ").SetValue("OK");
                list->Write(0);
            } else {
                list->ReadRecord();
            }
            ADD_FAILURE() << step;
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::RecordGone) << step;
            EXPECT_EQ(e.number(), static_cast<std::int32_t>(0x80041082));
        }
    }
}

TEST_P(TableTest, WriteStoresChangedFieldsAndReadRecordReloads) {
    const std::string oid = AddEntry("Meier", "L", "2024-03-05", "E");
    auto t = Table("KMDTA_Lastschriften");
    ASSERT_TRUE(t->FindOid(oid));
    t->GetFields().Item("BLZ").SetValue("OK");
    t->GetFields().Item("BANK").SetValue("");
    t->Write(0);
    t->GetFields().Item("ZAHLER").SetValue("nicht gespeichert");
    t->ReadRecord();
    EXPECT_EQ(t->GetFields().Item("ZAHLER").Value(), Variant("Meier"));
    EXPECT_EQ(t->GetFields().Item("BLZ").Value(), Variant("OK"));
}

// Within a transaction a record the table already holds unchanged is not read again; these
// are the ways such a record could go stale.
TEST_P(TableTest, ReadRecordAndFindOidNeverGiveAStaleRecord) {
    const std::string oid = AddEntry("Meier", "L", "2024-03-05", "E");
    auto& db = Db();
    auto t = Table("KMDTA_Lastschriften");
    auto zahler = [&] { return t->GetFields().Item("ZAHLER").Value().ToText(); };

    // Changed by another connection between two transactions of this one.
    db.BeginTransaction();
    ASSERT_TRUE(t->FindOid(oid));
    EXPECT_EQ(zahler(), "Meier");
    db.CommitTransaction();
    {
        auto other = OpenApplication(file_, {true});
        auto o = other->GetDatabase().GetTables().Item("KMDTA_Lastschriften");
        ASSERT_TRUE(o->FindOid(oid));
        o->GetFields().Item("ZAHLER").SetValue("Schulz");
        o->Write();
    }
    db.BeginTransaction();
    ASSERT_TRUE(t->FindOid(oid));
    EXPECT_EQ(zahler(), "Schulz");

    // Written, then undone by rolling back a nested transaction.
    t->GetFields().Item("ZAHLER").SetValue("Lehmann");
    t->Write();
    db.BeginTransaction();
    t->GetFields().Item("ZAHLER").SetValue("Krause");
    t->Write();
    db.RollbackTransaction();
    t->ReadRecord();
    EXPECT_EQ(zahler(), "Lehmann");

    // Changed in the buffer but never written: dropped by ReadRecord and by FindOid.
    t->GetFields().Item("ZAHLER").SetValue("ungespeichert");
    t->ReadRecord();
    EXPECT_EQ(zahler(), "Lehmann");
    t->GetFields().Item("ZAHLER").SetValue("ungespeichert");
    ASSERT_TRUE(t->FindOid(oid));
    EXPECT_EQ(zahler(), "Lehmann");

    // Replaced by a prepared record and stored as a new one.
    t->SetRecord(t->DefaultRecord());
    t->GetFields().Item("ZAHLER").SetValue("Neu");
    t->Insert();
    ASSERT_TRUE(t->FindOid(oid));
    EXPECT_EQ(zahler(), "Lehmann");

    // Deleted through a filter: no longer found.
    auto filter = db.GetParser().CreateRequest("KMDTA_Lastschriften->ZAHLER = \"Lehmann\"");
    t->DeleteRecords(*filter);
    EXPECT_FALSE(t->FindOid(oid));
    db.CommitTransaction();
}

TEST_P(TableTest, IndexAusgabeKeepsEqualDateAndSequenceTypeTogether) {
    // Inserted out of order; "e" and "E" are one sequence type.
    AddEntry("A", "L", "2024-03-06", "F");
    AddEntry("B", "L", "2024-03-05", "E");
    AddEntry("C", "G", "2024-03-01", "");
    AddEntry("D", "L", "2024-03-06", "E");
    AddEntry("E", "L", "2024-03-05", "e");
    AddEntry("F", "L", "2024-03-06", "F");
    auto t = Table("KMDTA_Lastschriften");
    t->SetIndex("ausgabe");
    std::string order;
    for (t->GoTop(0); !t->Eof(); t->Skip(1, 0))
        order += t->GetFields().Item("ZAHLER").Value().ToText();
    EXPECT_EQ(order, "CBEDAF");
    t->SetIndex("");  // natural order: as inserted
    order.clear();
    for (t->GoTop(0); !t->Eof(); t->Skip(1, 0))
        order += t->GetFields().Item("ZAHLER").Value().ToText();
    EXPECT_EQ(order, "ABCDEF");
}

TEST_P(TableTest, SeekFindsTheFirstRecordWithTheKey) {
    auto archive = Table("KMDTA_LastschriftenArchiv");
    for (const char* key : {"{K2}x", "{K1}a", "{K3}"}) {
        archive->SetRecord(archive->DefaultRecord());
        archive->GetFields().Item("DupCheck").SetValue(key);
        archive->Insert();
    }
    archive->SetIndex("DupCheck");
    EXPECT_TRUE(archive->Seek("{K1}a"));
    EXPECT_EQ(archive->GetFields().Item("DupCheck").Value(), Variant("{K1}a"));
    EXPECT_FALSE(archive->Seek("{K1}"));
    EXPECT_TRUE(archive->Eof());
    EXPECT_TRUE(archive->Seek("{K3}"));
    archive->SetIndex("");
    EXPECT_THROW(archive->Seek("{K3}"), host::AutomationError);
}

TEST_P(TableTest, DeleteMovesToTheNextRecord) {
    AddEntry("A", "L", "2024-03-05", "E");
    AddEntry("B", "L", "2024-03-05", "E");
    auto t = Table("KMDTA_Lastschriften");
    t->GoTop(0);
    t->Delete(1);
    ASSERT_FALSE(t->Eof());
    EXPECT_EQ(t->GetFields().Item("ZAHLER").Value(), Variant("B"));
    t->Delete(1);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->RecordCount(), 0);
    try {
        t->GetFields().Item("ZAHLER").Value();
        ADD_FAILURE();
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::NoCurrentRecord);
    }
}

// A deleted record leaves none of its texts in the file while its page stays in use; the
// records around it are untouched. (Looked for in the file after closing, when the log has
// been copied into it.)
TEST_P(TableTest, ADeletedRecordLeavesNoTraceInThePagesStillInUse) {
    KMDTA_SQLITE_ONLY(GetParam());
    AddEntry("Erster Zahler", "L", "2024-03-05", "E");
    const std::string gone = AddEntry("Geloeschter Zahler", "L", "2024-03-05", "E");
    AddEntry("Letzter Zahler", "L", "2024-03-05", "E");
    auto t = Table("KMDTA_Lastschriften");
    t->GotoOid(gone);
    t->Delete(1);
    t.reset();
    app_.reset();
    std::ifstream in(file_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("Erster Zahler"), std::string::npos);
    EXPECT_NE(bytes.find("Letzter Zahler"), std::string::npos);
    EXPECT_EQ(bytes.find("Geloeschter Zahler"), std::string::npos);
    EXPECT_EQ(bytes.find(gone), std::string::npos);
}

// Inside a transaction GoTop is carried out only when the position is needed. Each case
// changes what the top would be after the GoTop; the table must still stand where an
// immediate GoTop would have put it. The list holds C (07.03.) and B (06.03.), inserted in
// that order: B is the top of "Ausgabe", C of the natural order.
TEST_P(TableTest, AGoTopPutOffLandsWhereItWouldHaveLandedAtOnce) {
    struct Case {
        const char* name;
        std::function<std::string(host::TablePtr)> run;  // the record stood on
        const char* expected;                            // "" = end of table
    };
    auto zahler = [](const host::TablePtr& t) {
        return t->Eof() ? std::string() : t->GetFields().Item("ZAHLER").Value().ToText();
    };
    // GoTop in a transaction, then `change`; the record stood on before the commit.
    auto afterGoTop = [&](const host::TablePtr& t, const std::function<void()>& change) {
        Db().BeginTransaction();
        t->GoTop();
        change();
        std::string at = zahler(t);
        Db().CommitTransaction();
        return at;
    };
    const Case cases[] = {
        {"the top deleted through a filter",
         [&](const host::TablePtr& t) {
             return afterGoTop(t, [&] {
                 t->DeleteRecords(
                     *Db().GetParser().CreateRequest("KMDTA_Lastschriften->ZAHLER = \"B\""));
             });
         },
         ""},
        {"another index chosen",
         [&](const host::TablePtr& t) { return afterGoTop(t, [&] { t->SetIndex(""); }); }, "B"},
        {"a new top from another connection after the commit",
         [&](const host::TablePtr& t) {
             Db().BeginTransaction();
             t->GoTop();
             Db().CommitTransaction();
             {
                 auto other = OpenApplication(file_, {true});
                 AddEntryTo(other->GetDatabase().GetTables().Item("KMDTA_Lastschriften"), "A", "L",
                            "2024-03-05", "F");
             }
             return zahler(t);
         },
         "B"},
        {"the new top rolled back",
         [&](const host::TablePtr& t) {
             Db().BeginTransaction();
             const std::string oid = AddEntry("A", "L", "2024-03-05", "F");
             t->GoTop();
             Db().RollbackTransaction();
             // Still on A, which is gone: its id is known, its values are not.
             EXPECT_FALSE(t->Eof());
             EXPECT_EQ(t->Oid(), oid);
             try {
                 t->ReadRecord();
                 ADD_FAILURE() << "A is gone";
             } catch (const host::AutomationError& e) {
                 EXPECT_EQ(e.number(), host::err::RecordGone);
             }
             return std::string("A");
         },
         "A"},
        {"a prepared record dropped",
         [&](const host::TablePtr& t) {
             return afterGoTop(t, [&] {
                 t->SetRecord(t->DefaultRecord());
                 t->Delete(1);
             });
         },
         "B"},
        {"a prepared record inserted",
         [&](const host::TablePtr& t) {
             return afterGoTop(t, [&] {
                 t->SetRecord(t->DefaultRecord());
                 t->GetFields().Item("ZAHLER").SetValue("N");
                 t->Insert();
             });
         },
         "N"},
    };
    for (const auto& c : cases) {
        app_.reset();
        SetUp();  // a new database for each case
        AddEntry("C", "L", "2024-03-07", "F");
        AddEntry("B", "L", "2024-03-06", "F");
        auto t = Table("KMDTA_Lastschriften");
        t->SetIndex("Ausgabe");
        EXPECT_EQ(c.run(t), c.expected) << c.name;
    }
}

TEST_P(TableTest, TransactionsNestAndRollBack) {
    auto& db = Db();
    db.BeginTransaction();
    AddEntry("A", "L", "2024-03-05", "E");
    db.BeginTransaction();
    AddEntry("B", "L", "2024-03-05", "E");
    db.RollbackTransaction();  // only B
    db.CommitTransaction();
    EXPECT_EQ(Table("KMDTA_Lastschriften")->RecordCount(), 1);
    db.BeginTransaction();
    AddEntry("C", "L", "2024-03-05", "E");
    db.RollbackTransaction();
    EXPECT_EQ(Table("KMDTA_Lastschriften")->RecordCount(), 1);
    EXPECT_THROW(db.CommitTransaction(), host::AutomationError);
}

// Committed transactions are copied into the file in the background while the program
// goes on writing; closing leaves the file complete and without a log.
TEST_P(TableTest, ManyTransactionsLeaveACompleteFileWithoutALog) {
    KMDTA_SQLITE_ONLY(GetParam());
    auto& db = Db();
    const auto before = std::filesystem::file_size(file_);
    for (int n = 0; n < 40; ++n) {
        db.BeginTransaction();
        for (int i = 0; i < 25; ++i)
            AddEntry("Z" + std::to_string(n * 25 + i), "L", "2024-03-05", "E");
        db.CommitTransaction();
    }
    EXPECT_EQ(Table("KMDTA_Lastschriften")->RecordCount(), 1000);
    // While the connection stays open, the records reach the file itself.
    for (int wait = 0; wait < 100 && std::filesystem::file_size(file_) == before; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(std::filesystem::file_size(file_), before);
    Reopen(true);
    EXPECT_EQ(Table("KMDTA_Lastschriften")->RecordCount(), 1000);
    app_.reset();
    EXPECT_FALSE(std::filesystem::exists(file_ + "-wal"));
    Reopen(true);
    EXPECT_EQ(Table("KMDTA_Lastschriften")->RecordCount(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Engines, TableTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
