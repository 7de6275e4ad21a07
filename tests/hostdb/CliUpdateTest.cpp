// "kmdta db update" and "kmdta db add-field" through the real program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

using Result = kmdta::test::ProgramResult;

// Each test gets its own scratch folder with a database whose table Mitglieder holds the three
// imported members; Aktiv has the default true, so the imported rows, whose CSV has no Aktiv
// column, read true.
class CliUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // create must succeed before add-table can find the database; an ASSERT in SetUp ends the
        // test before its body runs.
        ASSERT_EQ(Run({"create", db_}).status, 0);
        ASSERT_EQ(Run({"add-table", db_, "Mitglieder", "Nr:number", "Name:text", "IBAN:text",
                       "Beitrag:currency", "Eintritt:date", "Aktiv:boolean=true"})
                      .status,
                  0);
        // The decimal-comma amounts are quoted because the comma also separates the columns; the
        // temporary stream is closed at the end of this statement, so the file is complete before
        // import reads it.
        std::ofstream(dir_ / "m.csv", std::ios::binary)
            << "Nr,Name,IBAN,Beitrag,Eintritt\n"
               "1,Meier,DE02120300000000202051,\"60,00\",01.02.2020\n"
               "2,Schulz,DE02500105170137075030,\"60,00\",15.03.2021\n"
               "3,Kunz,DE88100900001234567892,\"30,00\",01.01.2022\n";
        ASSERT_EQ(Run({"import", db_, "Mitglieder", dir_ / "m.csv"}).status, 0);
    }
    // "kmdta db <args>"
    Result Run(std::vector<std::string> args) {
        // Every call goes through the db subcommand, so a test passes only what follows it.
        args.insert(args.begin(), "db");
        return kmdta::test::RunKmdta(args);
    }
    std::string Rows() {
        auto r = Run({"export", db_, "Mitglieder"});
        EXPECT_EQ(r.status, 0) << r.err;
        // Without the object ids, which differ on every run.
        std::string out;
        // Each line loses everything up to and including its first comma, the object id column, so
        // "x,1,Meier,…" becomes "1,Meier,…"; the header line loses its first column the same way.
        for (size_t at = 0; at < r.out.size();) {
            const size_t end = r.out.find('\n', at);
            const std::string line = r.out.substr(at, end - at);
            // A line without a comma keeps all of its text, since npos + 1 wraps to 0.
            out += line.substr(line.find(',') + 1) + "\n";
            at = end + 1;
        }
        return out;
    }

    // dir_ is declared before db_, so it is built first and db_ can take its path from it;
    // swapping the two would use an unbuilt folder.
    kmdta::test::ScratchFolder dir_{"dbupdate"};
    std::string db_ = dir_ / "host.kdb";
};

TEST_F(CliUpdateTest, SetsTypedValuesInTheRecordsTheFilterSelects) {
    // The filter picks Meier and Schulz (60,00) but not Kunz (30,00); the values come in German
    // forms and the export shows them as 72.50 and 2024-04-01.
    auto r = Run({"update", db_, "Mitglieder", "--filter", "Mitglieder->Beitrag >= 60",
                  "Beitrag=72,50", "Eintritt=1.4.2024", "Aktiv=false"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("2 Datensätze in Mitglieder geändert"), std::string::npos) << r.out;
    EXPECT_EQ(Rows(),
              "Nr,Name,IBAN,Beitrag,Eintritt,Aktiv\n"
              "1,Meier,DE02120300000000202051,72.50,2024-04-01,false\n"
              "2,Schulz,DE02500105170137075030,72.50,2024-04-01,false\n"
              "3,Kunz,DE88100900001234567892,30.00,2022-01-01,true\n");

    // A record that has the values already is not counted as changed; FELD= empties a field.
    r = Run({"update", db_, "Mitglieder", "--all", "Aktiv=false"});
    // Meier and Schulz are already false after the first run, so of the three records --all
    // matches, only Kunz counts as changed.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1 Datensätze in Mitglieder geändert (3 passten zum Filter"),
              std::string::npos)
        << r.out;
    // "IBAN=" has an empty value, so Kunz's IBAN ends up empty rather than being refused.
    r = Run({"update", db_, "Mitglieder", "--filter", "Mitglieder->Nr = 3", "IBAN="});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Rows().find("3,Kunz,,30.00"), std::string::npos) << Rows();
}

// The snapshot taken here must match after every refused call, so a refusal may not write even
// part of its changes.
TEST_F(CliUpdateTest, ARefusedArgumentChangesNothing) {
    const std::string before = Rows();
    // The cases expect status 2 for arguments refused before any record is touched and 1 for an
    // evaluation that fails on a record.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } kCases[] = {
        {{"--filter", "Mitglieder->Nr = 1", "Name=Maier", "Telefon=123"}, 2, "kein Feld 'Telefon'"},
        {{"--filter", "Mitglieder->Nr = 1", "Name=Maier", "Eintritt=morgen"},
         2,
         "Der Wert 'morgen' passt nicht in das Feld 'Mitglieder->Eintritt' (Typ date)"},
        {{"--all", "Name=Maier", "Beitrag=viel"}, 2, "Typ currency"},
        {{"--filter", "Mitglieder->Nr = ", "Name=Maier"}, 2, "Der Filter ist fehlerhaft"},
        {{"--filter", "Adressen->Ort = \"Bonn\"", "Name=Maier"}, 2, "Tabelle 'Adressen'"},
        // Evaluating fails only on a record: the records before it stay as they were.
        {{"--filter", "1 / (Mitglieder->Nr - 2) > 0", "Name=Maier"}, 1, "nicht auswertbar"},
        {{"Name=Maier"}, 2, "--filter AUSDRUCK oder --all"},
        {{"--all", "Name=Maier", "name=Kunz"}, 2, "doppelt"},
        {{"--all", "=Maier"}, 2, "nicht FELD=WERT"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args{"update", db_, "Mitglieder"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Run(args);
        EXPECT_EQ(r.status, c.status) << c.says << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Rows(), before) << c.says;
    }
    // An unknown table gives status 1, unlike the argument errors above.
    const auto r = Run({"update", db_, "Mitgliedschaften", "--all", "Name=X"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Die Tabelle 'Mitgliedschaften' gibt es nicht"), std::string::npos);
}

TEST_F(CliUpdateTest, AddFieldAppendsAFieldTheOldRecordsReadAsEmpty) {
    // Mandat gets the default M-NEU and Unterschrift gets none; both are added to a table that
    // already holds records.
    auto r = Run({"add-field", db_, "Mitglieder", "Mandat", "text", "--default", "M-NEU"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Run({"add-field", db_, "Mitglieder", "Unterschrift", "date"}).status, 0);
    r = Run({"fields", db_, "Mitglieder"});
    // The listing shows each field's default, with Aktiv's true shown as Wahr.
    EXPECT_NE(r.out.find("Aktiv | boolean | Wahr\nMandat | text | M-NEU\nUnterschrift | date | \n"),
              std::string::npos)
        << r.out;
    // The old records read both new fields as empty (",," at the end), not as the default.
    EXPECT_NE(Rows().find("1,Meier,DE02120300000000202051,60.00,2020-02-01,true,,\n"),
              std::string::npos)
        << Rows();
    // The new field takes values like any other, and a new record gets the default.
    r = Run({"update", db_, "Mitglieder", "--filter", "Mitglieder->Nr = 2", "Mandat=M-2",
             "Unterschrift=02.01.2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The CSV gives only Nr and Name, so the new record takes its other values from the defaults:
    // empty IBAN, Beitrag and Eintritt, true, and M-NEU.
    std::ofstream(dir_ / "n.csv", std::ios::binary) << "Nr,Name\n4,Neu\n";
    ASSERT_EQ(Run({"import", db_, "Mitglieder", dir_ / "n.csv"}).status, 0);
    const std::string rows = Rows();
    EXPECT_NE(rows.find("2,Schulz,DE02500105170137075030,60.00,2021-03-15,true,M-2,2024-01-02"),
              std::string::npos)
        << rows;
    EXPECT_NE(rows.find("4,Neu,,,,true,M-NEU,\n"), std::string::npos) << rows;

    const struct {
        std::vector<std::string> args;
        const char* says;
    } kRefused[] = {
        {{"Mitglieder", "mandat", "text"}, "existiert bereits"},
        {{"Mitglieder", "Betrag", "geld"}, "Unbekannter Feldtyp 'geld'"},
        {{"Mitglieder", "Seit", "date", "--default", "gestern"},
         "Die Vorgabe 'gestern' passt nicht"},
        {{"Mitglieder", "Kein Name", "text"}, "Ungültiger Feldname"},
        {{"Adressen", "Ort", "text"}, "Die Tabelle 'Adressen' gibt es nicht"},
    };
    // Each add-field refusal exits with status 1; "mandat" is refused against the existing Mandat,
    // so field names clash regardless of letter case.
    for (const auto& c : kRefused) {
        std::vector<std::string> args{"add-field", db_};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = Run(args);
        EXPECT_EQ(r.status, 1) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // None of the refused add-field calls may change the records stored above.
    EXPECT_EQ(Rows(), rows);
}

}  // namespace
