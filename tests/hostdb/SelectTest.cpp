// Table::Select: read-only questions in SQL with the host's names in braces and bound values.
#include "host/AutomationError.h"
#include "hostdb/Fold.h"
#include "hostdb/HostFixture.h"

namespace hostdb::test {
namespace {

using host::Variant;

class SelectTest : public HostFixture {
protected:
    // The fixture's debit list, the table that AddEntry fills by default.
    host::TablePtr List() { return Table("KMDTA_Lastschriften"); }
    // Every row of the answer, its columns as texts joined by '|'.
    std::vector<std::string> Answer(host::Query& q, const std::vector<Variant>& values = {}) {
        std::vector<std::string> rows;
        // Start binds the values in order to ?1, ?2 and so on. Next returns false after the last
        // row.
        q.Start(values);
        while (q.Next()) {
            std::string row;
            // Columns "x" and "Anna" give the row "x|Anna", with no separator before the first
            // column.
            for (int c = 0; c < q.Columns(); ++c) row += (c ? "|" : "") + q.Text(c);
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_P(SelectTest, NamesAreResolvedAndValuesBoundNotWrittenIntoTheStatement) {
    const std::string a = AddEntry("Anna", "L", "2024-03-05", "E");
    AddEntry("bernd", "G", "2024-03-06", "F");
    AddEntry("Carl'; DROP TABLE x; --", "L", "2024-03-07", "F");
    // {} stands for the table, {#oid} for the object id, {#record} for the record. The NOCASE
    // descending order puts "Carl…" before "Anna", and "bernd" is filtered out by "G".
    auto q = List()->Select(
        "SELECT {#oid}, {ZAHLER} FROM {} WHERE {ZahlungsinstrumenteKz} = ?1 "
        "ORDER BY {ZAHLER} COLLATE NOCASE DESC, {#record}");
    const auto rows = Answer(*q, {Variant("L")});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], a + "|Anna");
    // Skips the object id and its '|', so the id takes 38 characters.
    EXPECT_EQ(rows[0].substr(39), "Carl'; DROP TABLE x; --");

    // A text typed by a person is a value: it matches itself and changes nothing.
    auto byName = List()->Select("SELECT count(*) FROM {} WHERE {ZAHLER} = ?1");
    EXPECT_EQ(Answer(*byName, {Variant("Carl'; DROP TABLE x; --")}), std::vector<std::string>{"1"});
    // A text that looks like SQL matches only an equal name: one row for the stored name, none for
    // the other.
    EXPECT_EQ(Answer(*byName, {Variant("' OR 1=1 --")}), std::vector<std::string>{"0"});
    // Braces and semicolons within quotes are text, not names or the end of the statement.
    auto literal = List()->Select("SELECT '{ZAHLER};' FROM {} WHERE {ZAHLER} = 'Anna'");
    EXPECT_EQ(Answer(*literal), std::vector<std::string>{"{ZAHLER};"});
}

TEST_P(SelectTest, ValuesReadAsStoredAndBindByType) {
    auto t = List();
    t->SetRecord(t->DefaultRecord());
    t->GetFields().Item("ZAHLER").SetValue(Variant("Anna"));
    // 123456 cents is read back below as the integer 12345600, 100 stored units per cent.
    t->GetFields().Item("BETRAG").SetValue(Variant(host::Currency::FromCents(123456)));
    t->GetFields().Item("Ausfuehrungsdatum").SetValue(Variant(host::Date::FromParts(2024, 3, 5)));
    t->Insert();
    AddEntry("Bert", "L", "", "E");
    auto q = t->Select(
        "SELECT {BETRAG}, {Ausfuehrungsdatum}, {ZAHLER}, {#record} FROM {} "
        "WHERE {BETRAG} = ?1 OR {Ausfuehrungsdatum} = ?2 OR {ZAHLER} = ?3");
    // Only Anna's row answers: neither the Null bound to ?2 nor the empty Variant bound to ?3
    // matches Bert's row.
    q->Start({Variant(host::Currency::FromCents(123456)), Variant(host::Null{}), Variant()});
    ASSERT_TRUE(q->Next());
    EXPECT_EQ(q->Value(0), Variant(12345600LL));
    EXPECT_EQ(q->Integer(0), 12345600);
    // A date is read back as a Double holding its serial number.
    EXPECT_EQ(q->Value(1).type(), Variant::Type::Double);
    EXPECT_EQ(q->Value(1).ToDouble(), host::Date::FromParts(2024, 3, 5).serial);
    EXPECT_EQ(q->Value(2), Variant("Anna"));
    EXPECT_GT(q->Integer(3), 0);
    EXPECT_FALSE(q->Next());

    // An empty date is NULL; a question run again starts afresh.
    auto empty =
        t->Select("SELECT {ZAHLER}, {Ausfuehrungsdatum} FROM {} WHERE {Ausfuehrungsdatum} IS NULL");
    // The second run gets the same single row, so Start begins again from the first row.
    for (int run = 0; run < 2; ++run) {
        empty->Start();
        ASSERT_TRUE(empty->Next());
        EXPECT_EQ(empty->Text(0), "Bert");
        // The empty date that AddEntry gave Bert is stored as NULL.
        EXPECT_TRUE(empty->IsNull(1));
        EXPECT_EQ(empty->Value(1).type(), Variant::Type::Null);
        EXPECT_FALSE(empty->Next());
    }
}

TEST_P(SelectTest, RefusesWhatIsNoSingleReadingQuestion) {
    struct Case {
        const char* what;
        const char* sql;
        std::int32_t error;
    };
    const Case cases[] = {
        {"unknown field", "SELECT {KeinFeld} FROM {}", host::err::ItemNotFound},
        {"brace not closed", "SELECT {ZAHLER FROM {}", host::err::SyntaxError},
        {"not SQL", "SELEKT {ZAHLER} FROM {}", host::err::SyntaxError},
        {"a change", "DELETE FROM {}", host::err::InvalidArgument},
        {"a second statement", "SELECT 1; DELETE FROM {}", host::err::InvalidArgument},
    };
    // The one entry gives DELETE something to remove. The record count after the loop shows that
    // nothing ran.
    AddEntry("Anna", "L", "2024-03-05", "E");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            List()->Select(c.sql);
            ADD_FAILURE() << "accepted";
        } catch (const host::AutomationError& e) {
            // The description is printed when the error number differs.
            EXPECT_EQ(e.number(), c.error) << e.description();
        }
    }
    EXPECT_EQ(List()->RecordCount(), 1);
    // A trailing semicolon ends the one statement.
    EXPECT_EQ(Answer(*List()->Select("SELECT count(*) FROM {};  ")), std::vector<std::string>{"1"});
}

TEST_P(SelectTest, FoldLowersLettersBeyondAsciiForACaseBlindSearch) {
    // Capital sharp s has no single lowercase letter here and stays, while Ö, Ä and Ü are lowered.
    EXPECT_EQ(LowerLetters("ÖZTÜRK Ärger ẞ"), "öztürk ärger ẞ");
    EXPECT_EQ(LowerLetters("ŁÓDŹ Ÿ ΑΒΓ ДЖ Ё"), "łódź ÿ αβγ дж ё");
    // Digits and signs such as € pass unchanged.
    EXPECT_EQ(LowerLetters("DE12 x€"), "de12 x€");
    AddEntry("Ömer Öztürk", "L", "2024-03-05", "E");
    AddEntry("Anna", "L", "2024-03-05", "E");
    // fold() lowers the stored name, and instr() > 0 finds the lowercase search text anywhere
    // inside it, so "öztürk" matches "Ömer Öztürk" but not "Anna".
    auto q = List()->Select("SELECT {ZAHLER} FROM {} WHERE instr(fold({ZAHLER}), ?1) > 0");
    EXPECT_EQ(Answer(*q, {Variant("öztürk")}), std::vector<std::string>{"Ömer Öztürk"});
}

INSTANTIATE_TEST_SUITE_P(Engines, SelectTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
