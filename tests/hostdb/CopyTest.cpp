// A whole host database copied into a new one and back: the copy of the copy is the same
// database, and a copy that cannot be made leaves nothing behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "HostFixture.h"
#include "host/AutomationError.h"
#include "hostdb/Copy.h"
#include "hostdb/DatabaseDump.h"
#include "hostdb/PgConnection.h"

namespace hostdb::test {
namespace {

namespace fs = std::filesystem;

// The physical tables and indexes of a file, as SQLite keeps their definitions (without
// the blank SQLite puts before a column added later).
std::string Schema(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                       "ORDER BY name",
                       -1, &st, nullptr);
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 3; ++c) {
            const auto* text = sqlite3_column_text(st, c);
            out += std::string(text ? reinterpret_cast<const char*>(text) : "") + "\n";
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    for (size_t at = out.find(", \"c"); at != std::string::npos; at = out.find(", \"c", at))
        out.erase(at + 1, 1);
    return out;
}

std::string Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExecRaw(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

int ErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const host::AutomationError& e) {
        return e.number();
    }
    return 0;
}

// The source is a file; the copy in the middle of a round trip is in the engine under test.
class CopyTest : public HostFixture {
protected:
    void SetUp() override {
        dir_ = scratch_.emplace("hostdb").path();
        file_ = (dir_ / "test.kdb").string();
        CreateDatabase(file_);
        Reopen(true);
    }
    // A database with some of everything a copy must carry over.
    void Fill() {
        AddTable(*app_, "Alles",
                 {{"Name", "text", ""},
                  {"Zahl", "number", ""},
                  {"Betrag", "currency", "1,50"},
                  {"Datum", "date", ""},
                  {"Aktiv", "boolean", "true"}},
                 "Alle Feldtypen – Größen");
        AddIndex(*app_, "Alles", "NachName", {"Name", "Datum"});
        auto t = Table("Alles");
        const auto add = [&](const std::string& name, const host::Variant& zahl,
                             const host::Variant& datum) {
            t->SetRecord(t->DefaultRecord());
            t->GetFields().Item("Name").SetValue(name);
            t->GetFields().Item("Zahl").SetValue(zahl);
            t->GetFields().Item("Datum").SetValue(datum);
            t->Insert();
            return t->Oid();
        };
        add("Jürgen Weiß", 2.5, host::Variant(host::Date{45000.25}));
        const std::string gone = add("gelöscht", 1.0, host::Variant());
        add("", host::Variant(), host::Variant());  // empty text, no number, no date
        add("Zeile\nzwei \"zitiert\"", -0.1, host::Variant(host::Date{1.0}));
        ASSERT_TRUE(t->FindOid(gone));
        t->Delete();  // a gap in the rids
        // Records stored before a field was added hold NULL in it, not the empty text.
        AddField(*app_, "Alles", {"Spaet", "text", "x"});
        add("nach dem Feld", 3.0, host::Variant());

        Db().BeginTransaction();
        for (int i = 0; i < 600; ++i)  // more than one batch of records
            AddEntry("Zahler " + std::to_string(i), i % 2 ? "L" : "G", "2024-03-05", "RCUR");
        Db().CommitTransaction();

        Db().GetProperties().Add("KMDTA_Name", host::Variant("Prüfprogramm"));
        Db().GetProperties().Add("Weg", host::Variant(1));
        Db().GetProperties().Item("Weg").Delete();  // a gap in the ids
        Db().GetProperties().Add("Zahl", host::Variant(42.5));
        Table("Alles")->GetProperties().Add("KMDTA_SettingXML", host::Variant("a\tb\tä"));
        Db().GetPrivateProperties().Add("KMDTA_LogLevel", host::Variant(host::Currency{12345}));
        auto& vars = Db().GetParser().GetPersistVars();
        vars.Add("KMDTA_BLZ", host::Variant("12345678"));
        vars.Add("Stichtag", host::Variant(host::Date{45123.0}), "Alles");
        vars.Add("Leer", host::Variant());
        SetVariableProtected(*app_, "KMDTA_BLZ", true);
        SetCompanyData(*app_, "Name", "Müller & Söhne <GmbH>");
        SetCompanyData(*app_, "IBAN", "");
        Db().WriteJournal("sepa", "{\"einheit\": 3}");
        app_.reset();  // the file as the program leaves it
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_P(CopyTest, CopyOfTheCopyIsTheSameDatabase) {
    Fill();
    const auto middle = kmdta::test::NewDatabaseTarget(GetParam(), Path("b.kdb"));
    if (!middle) GTEST_SKIP() << kmdta::test::PgUnavailableReason();
    const std::string& b = *middle;
    const std::string c = Path("c.kdb");
    CopyReport toB, toC;
    CopyDatabase(file_, b, toB);
    CopyDatabase(b, c, toC);

    const std::string dump = DumpDatabase(file_);
    EXPECT_EQ(DumpDatabase(b), dump);
    EXPECT_EQ(DumpDatabase(c), dump);
    EXPECT_EQ(Schema(c), Schema(file_));
    // The copy in the middle works too, whatever its engine: a new record takes the next rid.
    {
        auto middleApp = OpenApplication(b, {true});
        auto t = middleApp->GetDatabase().GetTables().Item("Alles");
        t->SetRecord(t->DefaultRecord());
        EXPECT_NO_THROW(t->Insert());
        middleApp->GetDatabase().GetProperties().Add("Neu", host::Variant(1));
    }
    // The dump sees what the fixture made (a dump that missed it would compare equal too).
    for (const char* part :
         {"\"Jürgen Weiß\"", "\"Zeile\\nzwei \\\"zitiert\\\"\"", "|NULL|", "Date:45123",
          "Currency:12345", "\"Müller & Söhne <GmbH>\"", "[_kal_journal]", "\"Zahler 599\""})
        EXPECT_NE(dump.find(part), std::string::npos) << part;

    ASSERT_EQ(toC.tables.size(), 5u);
    EXPECT_EQ(toC.tables[0].name, "KMDTA_Lastschriften");
    EXPECT_EQ(toC.tables[0].records, 600);
    EXPECT_EQ(toC.tables[4].name, "Alles");
    EXPECT_EQ(toC.tables[4].records, 4);
    EXPECT_EQ(toC.properties, 4);
    EXPECT_EQ(toC.namedValues, 3);
    EXPECT_EQ(toC.companyData, 2);
    EXPECT_EQ(toC.journalEntries, 1);

    // The copy works as the first did: the index orders it, a new record takes the next rid.
    auto copy = OpenApplication(c, {true});
    auto t = copy->GetDatabase().GetTables().Item("Alles");
    t->SetIndex("NachName");
    t->GoTop();
    EXPECT_EQ(t->GetFields().Item("Name").Value().ToText(), "");
    t->SetRecord(t->DefaultRecord());
    t->Insert();
    EXPECT_EQ(copy->GetDatabase().ReadJournal("sepa"), "{\"einheit\": 3}");
}

TEST_P(CopyTest, ADatabaseWithoutJournalGetsNone) {
    KMDTA_SQLITE_ONLY(GetParam());  // copies between files
    app_.reset();
    const std::string b = Path("b.kdb");
    CopyReport report;
    CopyDatabase(file_, b, report);
    EXPECT_EQ(DumpDatabase(b), DumpDatabase(file_));
    EXPECT_EQ(DumpDatabase(b).find("_kal_journal"), std::string::npos);
    EXPECT_EQ(report.journalEntries, 0);
}

TEST_P(CopyTest, RefusesWhatItMustNotCopyOrOverwrite) {
    KMDTA_SQLITE_ONLY(GetParam());  // copies between files
    app_.reset();
    const std::string text = Path("text.txt"), plain = Path("plain.db"), there = Path("da.kdb");
    std::ofstream(text) << "keine Datenbank\n";
    ExecRaw(plain, "CREATE TABLE t(a)");
    std::ofstream(there) << "vorhanden\n";
    struct Case {
        const char* what;
        std::string source, target;
        int error;
        bool targetRemains;  // the target was there before and is left as it was
    };
    const Case cases[] = {
        {"target exists", file_, there, host::err::InvalidArgument, true},
        {"target is a host database", file_, file_, host::err::InvalidArgument, true},
        {"source missing", Path("fehlt.kdb"), Path("neu1.kdb"), host::err::FileNotFound, false},
        {"source is a SQLite file of another program", plain, Path("neu2.kdb"), host::err::Storage,
         false},
        {"source is no database", text, Path("neu3.kdb"), host::err::Storage, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = c.targetRemains ? Bytes(c.target) : "";
        CopyReport report;
        EXPECT_EQ(ErrorOf([&] { CopyDatabase(c.source, c.target, report); }), c.error);
        EXPECT_EQ(fs::exists(c.target), c.targetRemains);
        if (c.targetRemains) {
            EXPECT_EQ(Bytes(c.target), before);
        }
        EXPECT_TRUE(report.tables.empty());
    }
}

// A copy that fails half-way (here a table of the catalogue that has lost its records'
// table) leaves no file behind.
TEST_P(CopyTest, AFailedCopyLeavesNothing) {
    KMDTA_SQLITE_ONLY(GetParam());  // copies between files
    AddEntry("A", "L", "2024-03-05", "RCUR");
    app_.reset();
    ExecRaw(file_, "DROP TABLE t2");
    const std::string b = Path("b.kdb");
    CopyReport report;
    EXPECT_EQ(ErrorOf([&] { CopyDatabase(file_, b, report); }), host::err::Storage);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(fs::exists(b + suffix)) << suffix;
}

TEST(RedactedUri, HidesThePasswordOfAServer) {
    const std::pair<const char*, const char*> cases[] = {
        {"verein.kdb", "verein.kdb"},
        {"/a:b@c/verein.kdb", "/a:b@c/verein.kdb"},
        {"postgresql://buero:geheim@server/verein", "postgresql://buero:***@server/verein"},
        {"postgres://buero@server:5432/verein", "postgres://buero@server:5432/verein"},
        {"postgresql://server/verein?user=buero&password=geheim&sslmode=require",
         "postgresql://server/verein?user=buero&password=***&sslmode=require"},
        {"postgresql://server/verein?password=geheim", "postgresql://server/verein?password=***"},
    };
    for (const auto& [given, shown] : cases) EXPECT_EQ(RedactedUri(given), shown) << given;
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
