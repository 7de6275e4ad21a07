// Adding a field to a table that already holds records and may be open in the program.
#include "host/AutomationError.h"
#include "hostdb/HostFixture.h"

namespace hostdb::test {
namespace {

using host::Variant;

class AddFieldTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        AddTable(*app_, "Mitglieder", {{"Name", "text", ""}});
        members_ = Table("Mitglieder");
        members_->SetRecord({Variant("Alt")});
        members_->Insert();
    }
    host::TablePtr members_;
};

// The table object made before the addition is the one the add-on keeps: it sees the new
// field at once, old records read its default, and new values are stored.
TEST_P(AddFieldTest, AnOpenTableSeesTheNewFieldAndOldRecordsReadItsDefault) {
    auto& name = members_->GetFields().Item("Name");
    AddField(*app_, "Mitglieder", {"Beitrag", "currency", "12,50"});
    AddField(*app_, "mitglieder", {"IBAN", "text", ""});

    auto& fields = members_->GetFields();
    ASSERT_EQ(fields.Count(), 3);
    EXPECT_EQ(FieldTypes(*app_, "Mitglieder"),
              (std::vector<std::string>{"text", "currency", "text"}));
    members_->GoTop();
    EXPECT_EQ(name.Value().ToText(), "Alt");  // a reference taken before stays valid
    EXPECT_EQ(fields.Item("IBAN").Value().ToText(), "");
    fields.Item("IBAN").SetValue(Variant("DE02120300000000202051"));
    members_->Write();

    members_->SetRecord(members_->DefaultRecord());
    EXPECT_EQ(fields.Item(1).Value().ToText(), "12,50");
    fields.Item("Name").SetValue(Variant("Neu"));
    members_->Insert();

    Reopen(true);
    auto t = Table("Mitglieder");
    t->GoTop();
    EXPECT_EQ(t->GetFields().Item("IBAN").Value().ToText(), "DE02120300000000202051");
    EXPECT_EQ(Eval("Mitglieder->Name").ToText(), "Alt");
    EXPECT_EQ(t->RecordCount(), 2);
}

TEST_P(AddFieldTest, RefusesWhatCannotBeAdded) {
    struct Case {
        const char* table;
        FieldSpec field;
        std::int32_t number;
    } const cases[] = {
        {"Fehlt", {"X", "text", ""}, host::err::ItemNotFound},
        {"Mitglieder", {"name", "text", ""}, host::err::InvalidArgument},  // taken, any case
        {"Mitglieder", {"a; DROP TABLE t1", "text", ""}, host::err::InvalidArgument},
        {"Mitglieder", {"", "text", ""}, host::err::InvalidArgument},
        {"Mitglieder", {"X", "blob", ""}, host::err::InvalidArgument},
    };
    for (const auto& c : cases) {
        try {
            AddField(*app_, c.table, c.field);
            ADD_FAILURE() << c.field.name << " was added";
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), c.number) << c.field.name;
        }
    }
    EXPECT_EQ(members_->GetFields().Count(), 1);

    Reopen(false);
    try {
        AddField(*app_, "Mitglieder", {"X", "text", ""});
        ADD_FAILURE() << "added without database rights";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::NoRights);
    }
}

// A field added inside a transaction that is rolled back is gone again, also for the table
// object and a field reference taken meanwhile.
TEST_P(AddFieldTest, ARolledBackAdditionLeavesTheTableAsItWas) {
    auto& db = Db();
    db.BeginTransaction();
    AddField(*app_, "Mitglieder", {"Ort", "text", ""});
    auto& ort = members_->GetFields().Item("Ort");
    db.RollbackTransaction();

    EXPECT_EQ(members_->GetFields().Count(), 1);
    EXPECT_FALSE(members_->GetFields().Exists("Ort"));
    EXPECT_THROW(ort.Name(), host::AutomationError);
    members_->GoTop();
    EXPECT_EQ(members_->GetFields().Item(0).Value().ToText(), "Alt");
    members_->SetRecord({Variant("Zweiter")});
    members_->Insert();
    EXPECT_EQ(members_->RecordCount(), 2);
}

// Another program adds a table and a field: this one sees both once it asks for the
// catalogue's generation, and the generation stays put while nothing changes.
TEST_P(AddFieldTest, TablesAndFieldsAddedByAnotherProgramAppearWithANewGeneration) {
    const auto before = CatalogueGeneration(*app_);
    EXPECT_EQ(CatalogueGeneration(*app_), before);
    {
        auto other = OpenApplication(file_, {true});
        AddTable(*other, "Spenden", {{"Betrag", "currency", "0"}}, "Spenden");
        AddField(*other, "Mitglieder", {"Ort", "text", ""});
    }
    EXPECT_FALSE(Db().GetTables().Exists("Spenden"));  // not read again yet
    const auto after = CatalogueGeneration(*app_);
    EXPECT_NE(after, before);
    EXPECT_TRUE(Db().GetTables().Exists("Spenden"));
    EXPECT_EQ(members_->GetFields().Count(), 2);
    members_->GoTop();
    EXPECT_EQ(members_->GetFields().Item("Ort").Value().ToText(), "");
    EXPECT_EQ(CatalogueGeneration(*app_), after);
}

INSTANTIATE_TEST_SUITE_P(Engines, AddFieldTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
