// GetValues and DeleteRecords: filters in the host language, index order, column -2.
#include <set>

#include "host/AutomationError.h"
#include "hostdb/HostFixture.h"

namespace hostdb::test {
namespace {

using host::Variant;

// Exercises bulk reads and deletes on host tables through the fixture's entry and table helpers.
// GetValues evaluates host-language requests for each record that passes an optional filter and
// returns a grid whose rows follow the active index and whose column -2 holds each row's object
// id. DeleteRecords removes the records a filter request accepts. Tests parse requests with the
// database's parser, compare bulk results with record-by-record evaluation, and check what
// survives a delete: ids, order, values, the current record and other tables.
class BulkTest : public HostFixture {
protected:
    // Parses the texts in the order given, so grid column c answers texts[c].
    std::vector<host::RequestPtr> Requests(std::initializer_list<const char*> texts) {
        std::vector<host::RequestPtr> out;
        for (const char* t : texts) out.push_back(Db().GetParser().CreateRequest(t));
        return out;
    }
};

TEST_P(BulkTest, GetValuesFiltersInIndexOrderWithObjectIds) {
    const std::string b = AddEntry("B", "L", "2024-03-06", "F");
    AddEntry("X", "G", "2024-03-01", "E");
    const std::string a = AddEntry("A", "L", "2024-03-05", "E");
    auto t = Table("KMDTA_Lastschriften");
    // Index Ausgabe puts A's entry (2024-03-05) before B's (2024-03-06) although B was added
    // first, so row 0 must carry a's id in column -2 and row 1 b's; X is dropped by the filter.
    t->SetIndex("Ausgabe");
    auto filter = Db().GetParser().CreateRequest(t->Name() + "->ZahlungsinstrumenteKz = \"L\"");
    // The filter leaves two of the three records; passing 1 instead of -1, as at the end of this
    // test, yields a single row.
    auto grid = t->GetValues(
        Requests({"KMDTA_Lastschriften->ZAHLER", "KMDTA_Lastschriften->Ausfuehrungsdatum"}), -1, 16,
        filter.get());
    ASSERT_EQ(grid.Rows(), 2);
    // LastRow is Rows() minus one: 1 for two rows here, -1 for the empty result below.
    EXPECT_EQ(grid.LastRow(), 1);
    EXPECT_EQ(grid.Get(-2, 0), Variant(a));
    EXPECT_EQ(grid.Get(0, 0), Variant("A"));
    // The date reads back as day.month.year text, 2024-03-05 giving 05.03.2024.
    EXPECT_EQ(grid.Get(1, 0).ToText(), "05.03.2024");
    EXPECT_EQ(grid.Get(-2, 1), Variant(b));

    auto none = Db().GetParser().CreateRequest("KMDTA_Lastschriften->ZAHLER = \"nobody\"");
    EXPECT_EQ(t->GetValues(Requests({"KMDTA_Lastschriften->ZAHLER"}), -1, 16, none.get()).LastRow(),
              -1);
    // With no filter and 1 as the second argument, only one of the three records comes back.
    EXPECT_EQ(t->GetValues(Requests({"KMDTA_Lastschriften->ZAHLER"}), 1, 16, nullptr).Rows(), 1);
}

TEST_P(BulkTest, RequestsNamingTheListReadTheBackupRowWhenTheBackupIsRead) {
    AddEntry("Listenwert", "L", "2024-03-05", "E");  // the list's current record
    AddEntry("S1", "L", "2024-03-05", "E", "KMDTA_LastschriftenSicherung");
    AddEntry("S2", "G", "2024-03-05", "E", "KMDTA_LastschriftenSicherung");
    // This name differs only in case from the one used for the entries and the filter, and the
    // grid still holds S1.
    auto backup = Table("KMDTA_Lastschriftensicherung");
    auto filter = Db().GetParser().CreateRequest(
        "KMDTA_LastschriftenSicherung->ZahlungsinstrumenteKz = \"L\"");
    // The request names the list, yet reading the backup answers from the backup row: S1, not the
    // list's Listenwert, and S2 is dropped by the filter.
    auto grid = backup->GetValues(Requests({"KMDTA_Lastschriften->ZAHLER"}), -1, 16, filter.get());
    ASSERT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Get(0, 0), Variant("S1"));

    // A table without such a field: the reference reads that table's current record.
    AddTable(*app_, "Other", {{"Name", "text", ""}});
    auto other = Table("Other");
    other->SetRecord({Variant("o")});
    other->Insert();
    // Other has no ZAHLER field, so the first request falls back to the list's current record
    // while the second reads Other's own row.
    auto g2 =
        other->GetValues(Requests({"KMDTA_Lastschriften->ZAHLER", "Other->Name"}), -1, 16, nullptr);
    ASSERT_EQ(g2.Rows(), 1);
    EXPECT_EQ(g2.Get(0, 0), Variant("Listenwert"));
    EXPECT_EQ(g2.Get(1, 0), Variant("o"));
}

// A bulk read fetches only the fields its requests name; a field reached through any kind
// of expression must still be read, and give what evaluating record by record gives.
TEST_P(BulkTest, RequestsOfEveryKindReadTheirFieldsInABulkRead) {
    AddEntry("Meier", "L", "2024-03-05", "E");
    AddEntry("Schulz", "L", "2024-03-06", "F");
    // Each request reaches its field through a different construct (plain, unary minus,
    // concatenation, OR, IIf, function call), and the last through none, so a field the bulk read
    // fails to fetch shows as a mismatch.
    const char* texts[] = {
        "KMDTA_Lastschriften->ZAHLER",
        "-KMDTA_Lastschriften->BETRAG",
        "KMDTA_Lastschriften->Lastschriftfolge + \"!\"",
        "KMDTA_Lastschriften->ZAHLER = \"x\" OR KMDTA_Lastschriften->BLZ = \"\"",
        "IIf(KMDTA_Lastschriften->Lastschriftfolge = \"E\", \"erst\", KMDTA_Lastschriften->IBAN)",
        "Upper(KMDTA_Lastschriften->Ausfuehrungsdatum)",
        "\"nur Text\"",
    };
    auto t = Table("KMDTA_Lastschriften");
    std::vector<host::RequestPtr> requests;
    for (const char* text : texts) requests.push_back(Db().GetParser().CreateRequest(text));
    auto filter = Db().GetParser().CreateRequest("Len(KMDTA_Lastschriften->ZAHLER) > 0");
    // Both ZAHLER values are non-empty, so both records pass and grid row r must match the r-th
    // record reached by GoTop and Skip.
    const auto grid = t->GetValues(requests, -1, 16, filter.get());
    ASSERT_EQ(grid.Rows(), 2);
    int row = 0;
    // Evaluate reads the record the table stands on, so each cell is compared with its request
    // evaluated on that same record.
    for (t->GoTop(); !t->Eof(); t->Skip(), ++row)
        for (size_t c = 0; c < requests.size(); ++c)
            EXPECT_EQ(grid.Get(static_cast<int>(c), row), requests[c]->Evaluate()) << texts[c];

    // Only Schulz has Lastschriftfolge F and Len of Schulz is 6, so the IIf gives 6 for it and 0
    // for Meier, and only Meier remains.
    t->DeleteRecords(
        *Db().GetParser().CreateRequest("IIf(KMDTA_Lastschriften->Lastschriftfolge = \"F\", "
                                        "Len(KMDTA_Lastschriften->ZAHLER), 0) = 6"));
    t->GoTop();
    ASSERT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->GetFields().Item("ZAHLER").Value(), Variant("Meier"));
}

TEST_P(BulkTest, DeleteRecordsDeletesExactlyTheMatches) {
    // Five entries differing only in BLZ: two exact OK, a lower-case ok, an empty one and the
    // longer OKAY.
    for (const char* blz : {"OK", "", "ok", "OK", "OKAY"}) {
        AddEntry("x", "L", "2024-03-05", "E");
        auto t = Table("KMDTA_Lastschriften");
        t->GetFields().Item("BLZ").SetValue(blz);
        t->Write();
    }
    auto t = Table("KMDTA_Lastschriften");
    auto filter = Db().GetParser().CreateRequest("KMDTA_Lastschriften->BLZ = \"OK\"");
    // Neither the empty BLZ nor OKAY may match, so exactly two of the five remain.
    t->DeleteRecords(*filter, 768);
    // Text comparison ignores case, so "ok" goes too.
    EXPECT_EQ(t->RecordCount(), 2);
    std::string left;
    // The walk in table order gives the empty BLZ then OKAY, each followed by a bar.
    for (t->GoTop(); !t->Eof(); t->Skip())
        left += t->GetFields().Item("BLZ").Value().ToText() + "|";
    EXPECT_EQ(left, "|OKAY|");
}

// A filter that accepts every record empties the table at once: the table's own records
// go, the current record with them, and nothing of any other table.
TEST_P(BulkTest, DeleteRecordsAcceptingEveryRecordEmptiesOnlyThatTable) {
    AddEntry("a", "L", "2024-03-05", "E");
    const std::string b = AddEntry("b", "L", "2024-03-06", "F");
    AddEntry("kept", "L", "2024-03-05", "E", "KMDTA_LastschriftenArchiv");
    auto t = Table("KMDTA_Lastschriften");
    // The table stands on b, so the test sees what becomes of a current record deleted with the
    // rest.
    t->GotoOid(b);
    t->DeleteRecords(*Db().GetParser().CreateRequest("KMDTA_Lastschriften->ZAHLER <> \"\""));
    EXPECT_EQ(t->RecordCount(), 0);
    // With the current record gone, reading a field throws instead of returning b's old value.
    EXPECT_THROW(t->GetFields().Item("ZAHLER").Value(), host::AutomationError);
    EXPECT_FALSE(t->FindOid(b));
    EXPECT_EQ(Table("KMDTA_LastschriftenArchiv")->RecordCount(), 1);
    // Inserting after the emptying works, and the new record is the first one GoTop reaches.
    const std::string c = AddEntry("c", "L", "2024-03-07", "E");
    t->GoTop();
    ASSERT_FALSE(t->Eof());
    EXPECT_EQ(t->Oid(), c);
    // Reopening shows the emptied list and the untouched archive record were stored, not only seen
    // by this table object.
    Reopen(true);
    EXPECT_EQ(Table("KMDTA_Lastschriften")->RecordCount(), 1);
    EXPECT_EQ(Table("KMDTA_LastschriftenArchiv")->RecordCount(), 1);
}

// Records go one by one while many stay, by emptying the table and putting the others back
// when few do. Either way the records that stay keep their ids, their order and every value
// (of each field type, empty ones too), and a new record comes after them.
TEST_P(BulkTest, RecordsThatStayKeepIdsOrderAndValuesWhicheverWayTheOthersGo) {
    struct Case {
        const char* table;
        std::set<int> staying;  // of the records 0 .. 5
    };
    // Two of six stay, four of six stay, or none, so both ways of deleting and the empty result
    // are reached.
    const Case cases[] = {
        {"WenigeBleiben", {1, 4}}, {"VieleBleiben", {0, 2, 3, 5}}, {"KeinerBleibt", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string n = c.table;
        AddTable(*app_, n,
                 {{"Name", "text", ""},
                  {"Zahl", "number", ""},
                  {"Betrag", "currency", ""},
                  {"Tag", "date", ""},
                  {"Ja", "boolean", ""}});
        auto t = Table(n);
        // Record 2 leaves Zahl empty, 3 Betrag and 4 Tag; odd records get non-ASCII letters in
        // Name; Ja is true for 0 and 3; record 5, for example, gets Zahl 3.25, 5005 cents and
        // 2024-02-25.
        for (int i = 0; i < 6; ++i) {
            t->SetRecord(t->DefaultRecord());
            auto& f = t->GetFields();
            f.Item("Name").SetValue((c.staying.count(i) ? "bleibt " : "geht ") +
                                    std::string(i % 2 ? "Müßig" : ""));
            if (i != 2) f.Item("Zahl").SetValue(Variant(i * 1.25 - 3));
            if (i != 3) f.Item("Betrag").SetValue(Variant(host::Currency::FromCents(i * 1001)));
            if (i != 4) f.Item("Tag").SetValue(Variant(host::Date::FromParts(2024, 2, 20 + i)));
            f.Item("Ja").SetValue(Variant(i % 3 == 0));
            t->Insert();
        }
        std::vector<host::RequestPtr> columns;
        for (const char* field : {"Name", "Zahl", "Betrag", "Tag", "Ja"})
            columns.push_back(Db().GetParser().CreateRequest(n + "->" + field));
        const auto before = t->GetValues(columns, -1, 16, nullptr);
        // The table stands on a record that stays, and goes on standing on it.
        const std::string current = c.staying.empty() ? "" : before.Oid(*c.staying.begin());
        if (!current.empty()) t->GotoOid(current);
        // Names of leaving records start with geht and the others with bleibt, so Left(Name, 4)
        // selects exactly the leaving records.
        t->DeleteRecords(*Db().GetParser().CreateRequest("Left(" + n + "->Name, 4) = \"geht\""));
        const auto after = t->GetValues(columns, -1, 16, nullptr);
        ASSERT_EQ(after.Rows(), static_cast<int>(c.staying.size()));
        if (!current.empty()) {
            EXPECT_EQ(t->Oid(), current);
        }
        int row = 0;
        // std::set iterates in ascending order, so the k-th row after the delete must equal row i
        // before it, id and every cell, empty ones included.
        for (const int i : c.staying) {
            EXPECT_EQ(after.Oid(row), before.Oid(i));
            for (int col = 0; col < after.Columns(); ++col)
                EXPECT_EQ(after.Get(col, row), before.Get(col, i)) << "record " << i;
            ++row;
        }
        t->SetRecord(t->DefaultRecord());
        t->GetFields().Item("Name").SetValue("neu");
        t->Insert();
        const std::string added = t->Oid();
        const auto last = t->GetValues(columns, -1, 16, nullptr);
        // The new record must come last, after every kept record, even when the table was emptied.
        EXPECT_EQ(last.Oid(last.LastRow()), added);
    }
}

TEST_P(BulkTest, DeleteRecordsWithAFailingFilterDeletesNothing) {
    AddEntry("a", "L", "2024-03-05", "E");
    AddEntry("b", "L", "2024-03-05", "E");
    auto t = Table("KMDTA_Lastschriften");
    t->GetFields().Item("BLZ").SetValue("x");
    t->Write();
    // The right side multiplies the text field BLZ by 2 and fails; the count staying at 2 shows no
    // record goes, not even a, whose ZAHLER matches.
    auto filter = Db().GetParser().CreateRequest(
        "KMDTA_Lastschriften->ZAHLER = \"a\" OR KMDTA_Lastschriften->BLZ * 2 = 1");
    EXPECT_THROW(t->DeleteRecords(*filter), host::AutomationError);
    EXPECT_EQ(t->RecordCount(), 2);
}

// Every test runs once for each engine in kAllEngines, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, BulkTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
