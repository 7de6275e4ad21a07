// InsertCopy must store exactly what SetRecord(DefaultRecord()), a SetValue per field and
// Insert store, whichever way the host takes: the generic path of host::Table is the
// oracle for the embedded host's single statement.
#include "hostdb/HostFixture.h"

namespace hostdb::test {
namespace {

class InsertCopyTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        AddTable(*app_, "Quelle",
                 {{"A", "text", ""}, {"B", "currency", ""}, {"D", "date", ""}, {"C", "text", ""}});
        for (const char* target : {"Ziel", "Vergleich"})
            AddTable(*app_, target,
                     {{"B", "currency", ""},
                      {"A", "text", ""},
                      {"C", "text", "leer"},
                      {"D", "text", ""},
                      {"N", "number", "7"}});
        AddTable(*app_, "Schmal", {{"A", "text", ""}});
        auto t = Table("Quelle");
        t->SetRecord(t->DefaultRecord());
        auto& f = t->GetFields();
        f.Item("A").SetValue(host::Variant("Müller & Söhne"));
        f.Item("B").SetValue(host::Variant(host::Currency{123456}));
        f.Item("D").SetValue(host::Variant(host::Date::FromParts(2026, 12, 24)));
        f.Item("C").SetValue(host::Variant("nicht kopiert"));
        t->Insert();
    }

    // Every record of a table, its fields as text, in insertion order.
    std::vector<std::string> Rows(const std::string& table) {
        auto t = Table(table);
        std::vector<std::string> rows;
        for (t->GoTop(); !t->Eof(); t->Skip(1)) {
            std::string row;
            auto& f = t->GetFields();
            for (int i = 0; i < f.Count(); ++i) row += f.Item(i).Value().ToText() + "|";
            rows.push_back(row);
        }
        return rows;
    }
};

// The source as stored, with an unsaved change in its buffer, and field lists with
// same-typed fields, a field of another type (a date into a text) and none.
TEST_P(InsertCopyTest, StoresWhatTheFieldByFieldCopyStores) {
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        host::Table::FieldValues values;
        bool unsavedChange;
    };
    const Case cases[] = {
        {"same types", {"A", "B", "C"}, {}, false},
        {"a date into a text field", {"A", "D"}, {}, false},
        {"no field", {}, {}, false},
        {"an unsaved change of the source", {"A", "B"}, {}, true},
        {"letter case of the names", {"a", "b"}, {}, false},
        {"a value given for a field not copied", {"A", "B"}, {{"D", host::Variant("Id 7")}}, false},
        {"a value given wins over the copy", {"A", "B"}, {{"B", host::Variant("12,50")}}, false},
        {"a value converted to its field", {"A"}, {{"N", host::Variant("3")}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = Table("Quelle");
        source->GoTop();
        if (c.unsavedChange) source->GetFields().Item("A").SetValue(host::Variant("geändert"));
        auto fast = Table("Ziel");
        auto oracle = Table("Vergleich");
        fast->InsertCopy(*source, c.fields, c.values);
        EXPECT_FALSE(fast->Oid().empty());
        EXPECT_EQ(fast->GetFields().Item("A").Value().ToText(),
                  c.fields.empty() ? "" : (c.unsavedChange ? "geändert" : "Müller & Söhne"))
            << "the new record is current";
        oracle->host::Table::InsertCopy(*source, c.fields, c.values);
        EXPECT_EQ(Rows("Ziel").back(), Rows("Vergleich").back());
        source->ReadRecord();  // drops the unsaved change
    }
    EXPECT_EQ(Rows("Quelle").size(), 1u);
}

// A name either table lacks, or a source record deleted meanwhile, appends nothing.
TEST_P(InsertCopyTest, FailsWithoutAppending) {
    auto source = Table("Quelle");
    source->GoTop();
    auto narrow = Table("Schmal");
    try {
        narrow->InsertCopy(*source, {"A", "B"}, {});
        ADD_FAILURE() << "a field the target lacks was copied";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::ItemNotFound);
    }
    try {
        Table("Ziel")->InsertCopy(*source, {"A", "N"}, {});
        ADD_FAILURE() << "a field the source lacks was copied";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::ItemNotFound);
    }
    try {
        Table("Ziel")->InsertCopy(*source, {"A"}, {{"X", host::Variant(1)}});
        ADD_FAILURE() << "a value was given for a field the target lacks";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::ItemNotFound);
    }
    {
        auto office = OpenApplication(file_, {false});  // another program on the same file
        auto other = office->GetDatabase().GetTables().Item("Quelle");
        other->GoTop();
        other->Delete();
    }
    try {
        Table("Ziel")->InsertCopy(*source, {"A", "B"}, {});
        ADD_FAILURE() << "a deleted record was copied";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::RecordGone);
    }
    EXPECT_TRUE(Rows("Schmal").empty());
    EXPECT_TRUE(Rows("Ziel").empty());
}

// A copy made once is made again from whatever record the source stands on: after the source
// moved, after a copy that failed for a missing field, and with the table objects of a
// database opened again (a restore walks the backup this way).
TEST_P(InsertCopyTest, EveryCopyTakesTheSourcesCurrentRecord) {
    {
        auto t = Table("Quelle");
        t->SetRecord(t->DefaultRecord());
        t->GetFields().Item("A").SetValue(host::Variant("zwei"));
        t->Insert();
    }
    const std::vector<std::string> names{"A"};
    auto column = [&](const char* table) {
        std::vector<std::string> a;
        auto t = Table(table);
        for (t->GoTop(); !t->Eof(); t->Skip(1))
            a.push_back(t->GetFields().Item("A").Value().ToText());
        return a;
    };
    auto source = Table("Quelle");
    source->GoTop();
    Table("Ziel")->InsertCopy(*source, names, {});
    source->Skip(1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Table("Schmal")->InsertCopy(*source, {"A", "B"}, {});  // "Schmal" has no B
            ADD_FAILURE() << "no error on attempt " << attempt;
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::ItemNotFound) << attempt;
        }
    }
    Table("Ziel")->InsertCopy(*source, names, {});
    EXPECT_EQ(column("Ziel"), (std::vector<std::string>{"Müller & Söhne", "zwei"}));
    EXPECT_TRUE(column("Schmal").empty());

    source.reset();
    Reopen(true);
    source = Table("Quelle");
    source->GoTop();
    Table("Ziel")->InsertCopy(*source, names, {});
    EXPECT_EQ(column("Ziel"),
              (std::vector<std::string>{"Müller & Söhne", "zwei", "Müller & Söhne"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, InsertCopyTest, kmdta::test::kAllEngines,
                         kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
