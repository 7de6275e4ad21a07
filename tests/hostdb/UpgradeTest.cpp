// A database made by the first version (twenty fields in the debit tables) gets the fields
// added since when it is opened, keeps its records, and is left alone once it is current.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "HostFixture.h"

namespace hostdb::test {
namespace {

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

// The fields of the debit tables now: the twenty of the first version, the payment key, the
// end-to-end id and the four of a mandate's amendment.
constexpr int kFieldsNow = 26;

// Turns the fresh database into one of the first version's layout.
void MakeFirstVersion(const std::string& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    Exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    for (const char* table :
         {"KMDTA_Lastschriften", "KMDTA_LastschriftenSicherung", "KMDTA_LastschriftenArchiv"}) {
        ASSERT_EQ(
            sqlite3_prepare_v2(db, "SELECT id FROM _kal_tables WHERE name = ?", -1, &st, nullptr),
            SQLITE_OK);
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        const std::string id = std::to_string(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        // The first version's indexes: the list's "Ausgabe" and the archive's "DupCheck".
        const bool archive = std::string(table) == "KMDTA_LastschriftenArchiv";
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id, name FROM _kal_indexes WHERE table_id = ?", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> later;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (name != "Ausgabe" && !(archive && name == "DupCheck"))
                later.push_back(std::to_string(sqlite3_column_int64(st, 0)));
        }
        sqlite3_finalize(st);
        for (const auto& ix : later) {
            Exec(db, "DROP INDEX \"t" + id + "_x" + ix + "\"");
            Exec(db, "DELETE FROM _kal_indexes WHERE id = " + ix);
        }
        Exec(db, "DELETE FROM _kal_fields WHERE table_id = " + id + " AND pos >= 20");
        for (int column = kFieldsNow - 1; column >= 20; --column)
            Exec(db, "ALTER TABLE \"t" + id + "\" DROP COLUMN c" + std::to_string(column));
    }
    // No returns table either.
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT id FROM _kal_tables WHERE name = 'KMDTA_Ruecklastschriften'",
                           -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const std::string returns = std::to_string(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    Exec(db, "DROP TABLE \"t" + returns + "\"");
    Exec(db, "DELETE FROM _kal_fields WHERE table_id = " + returns);
    Exec(db, "DELETE FROM _kal_tables WHERE id = " + returns);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

class UpgradeTest : public HostFixture {};

TEST_P(UpgradeTest, FirstVersionGetsTheNewFieldsAndKeepsItsRecords) {
    KMDTA_SQLITE_ONLY(GetParam());  // databases on a server began with the current layout
    const std::string oid = AddEntry("Müller", "L", "2026-12-15", "F");
    app_.reset();
    MakeFirstVersion(file_);

    Reopen(false);  // no database rights needed: the host's own tables
    for (const char* table :
         {"KMDTA_Lastschriften", "KMDTA_LastschriftenSicherung", "KMDTA_LastschriftenArchiv"}) {
        SCOPED_TRACE(table);
        const auto fields = FieldTypes(*app_, table);
        ASSERT_EQ(fields.size(), static_cast<size_t>(kFieldsNow));
    }
    // Returns have their table, and the list and the archive the indexes of the collection.
    EXPECT_TRUE(Db().GetTables().Exists("KMDTA_Ruecklastschriften"));
    EXPECT_EQ(IndexNames(*app_, "KMDTA_Lastschriften"),
              (std::vector<std::string>{"Ausgabe", "Zahlungsschluessel", "DupCheck"}));
    EXPECT_EQ(IndexNames(*app_, "KMDTA_LastschriftenArchiv"),
              (std::vector<std::string>{"DupCheck", "Zahlungsschluessel"}));

    auto list = Table("KMDTA_Lastschriften");
    ASSERT_TRUE(list->FindOid(oid, 0));
    list->ReadRecord();
    auto& f = list->GetFields();
    EXPECT_EQ(f.Item("ZAHLER").Value().ToText(), "Müller");
    EXPECT_EQ(f.Item("EndToEndId").Value().ToText(), "");
    f.Item("Zahlungsschluessel").SetValue(std::string("M-1|2026-12-15"));
    list->Write(0);

    // Opened again, the file is current and its new values stay.
    Reopen(true);
    list = Table("KMDTA_Lastschriften");
    ASSERT_TRUE(list->FindOid(oid, 0));
    list->ReadRecord();
    EXPECT_EQ(list->GetFields().Item("Zahlungsschluessel").Value().ToText(), "M-1|2026-12-15");
    EXPECT_EQ(FieldTypes(*app_, "KMDTA_Lastschriften").size(), static_cast<size_t>(kFieldsNow));
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
