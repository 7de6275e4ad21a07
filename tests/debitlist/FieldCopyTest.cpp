// FieldCopy on the embedded host: the fields it looked up once must keep following the
// records the two tables stand on, and a missing field must fail every time.
#include "debitlist/FieldCopy.h"
#include "hostdb/HostFixture.h"

namespace kmdta::debitlist {
namespace {

class FieldCopyTest : public hostdb::test::HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        hostdb::AddTable(*app_, "Quelle",
                         {{"A", "text", ""}, {"B", "number", ""}, {"C", "text", ""}});
        hostdb::AddTable(*app_, "Ziel",
                         {{"B", "number", ""}, {"A", "text", ""}, {"C", "text", "leer"}});
        hostdb::AddTable(*app_, "Schmal", {{"A", "text", ""}});
        for (const auto& [a, b] : {std::pair{"eins", 1}, std::pair{"zwei", 2}}) {
            auto t = Table("Quelle");
            t->SetRecord(t->DefaultRecord());
            t->GetFields().Item("A").SetValue(host::Variant(a));
            t->GetFields().Item("B").SetValue(host::Variant(b));
            t->GetFields().Item("C").SetValue(host::Variant("nicht kopiert"));
            t->Insert();
        }
    }
    // Copies the current record of Quelle into a new record of `target` and stores it.
    void CopyInto(FieldCopy& copy, const host::TablePtr& target) {
        target->SetRecord(target->DefaultRecord());
        copy.Copy(Table("Quelle"), target);
        target->Insert();
    }
};

const std::vector<std::string> kAB{"A", "B"};

TEST_F(FieldCopyTest, EveryCopyTakesTheCurrentRecordsOfBothTables) {
    FieldCopy copy(kAB);
    auto source = Table("Quelle");
    auto target = Table("Ziel");
    source->GoTop();
    CopyInto(copy, target);
    source->Skip(1);
    CopyInto(copy, target);

    target->GoTop();
    std::vector<std::string> rows;
    for (; !target->Eof(); target->Skip(1)) {
        auto& f = target->GetFields();
        rows.push_back(f.Item("A").Value().ToText() + "/" + f.Item("B").Value().ToText() + "/" +
                       f.Item("C").Value().ToText());
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"eins/1/leer", "zwei/2/leer"}));
}

TEST_F(FieldCopyTest, AMissingFieldFailsEveryTimeAndCopiesNothing) {
    const std::vector<std::string> names{"A", "B"};  // "Schmal" has no B
    FieldCopy copy(names);
    auto source = Table("Quelle");
    auto target = Table("Schmal");
    source->GoTop();
    for (int attempt = 0; attempt < 2; ++attempt) {
        target->SetRecord(target->DefaultRecord());
        try {
            copy.Copy(source, target);
            ADD_FAILURE() << "no error on attempt " << attempt;
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::ItemNotFound) << attempt;
        }
        EXPECT_EQ(target->GetFields().Item("A").Value().ToText(), "") << attempt;
    }
    // The same copy still works between two tables that have the fields.
    CopyInto(copy, Table("Ziel"));
    auto ziel = Table("Ziel");
    ziel->GoTop();
    EXPECT_EQ(ziel->GetFields().Item("A").Value().ToText(), "eins");
}

TEST_F(FieldCopyTest, ADatabaseOpenedAgainIsLookedUpAgain) {
    FieldCopy copy(kAB);
    auto source = Table("Quelle");
    source->GoTop();
    CopyInto(copy, Table("Ziel"));
    source.reset();
    // New table objects: the fields found in the old ones must not be used.
    Reopen(true);
    source = Table("Quelle");
    source->GoTop();
    source->Skip(1);
    CopyInto(copy, Table("Ziel"));

    auto ziel = Table("Ziel");
    ziel->GoTop();
    ziel->Skip(1);
    EXPECT_EQ(ziel->GetFields().Item("A").Value().ToText(), "zwei");
}

}  // namespace
}  // namespace kmdta::debitlist
