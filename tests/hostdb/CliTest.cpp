// "kmdta db ...": rows, properties, variables and company data through a real file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

using Result = kmdta::test::ProgramResult;

// Drives the program's db subcommands as a separate process on a database file in a scratch
// folder: create, add-table, add-index, import and export in CSV and JSON, delete, tables, fields,
// property and company. Run puts db in front of each argument list and returns the exit status
// with stdout and stderr, and WriteFile puts test input into the folder and returns its path. Most
// tests begin with create, since every other command needs the file. The tests expect 0 on
// success, 1 on refused input and 2 on a usage error, and compare printed text exactly where it
// matters.
class CliTest : public ::testing::Test {
protected:
    // "kmdta db <args>"
    Result Run(std::vector<std::string> args) {
        // Callers pass only the subcommand and its arguments.
        args.insert(args.begin(), "db");
        return kmdta::test::RunKmdta(args);
    }
    std::string WriteFile(const std::string& name, const std::string& text) {
        // Binary mode keeps CR LF and non-UTF-8 bytes exactly as given, which the encoding cases
        // need; the temporary stream is flushed and closed before the path is returned.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }

    kmdta::test::ScratchFolder dir_{"dbcli"};
    // Declared after dir_, so the folder exists first.
    std::string db_ = dir_ / "host.kdb";
};

TEST_F(CliTest, RowsRoundTripThroughImportAndExport) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    ASSERT_EQ(Run({"add-table", db_, "Adressen", "Name:text", "Land:text=DE", "Saldo:currency",
                   "Seit:date", "Aktiv:boolean=true"})
                  .status,
              0);
    // Columns come in another order than the table's, Aktiv is missing and takes its default, and
    // the cells use a decimal comma, a German date, doubled quotes and an empty Land.
    const std::string csv = WriteFile("a.csv",
                                      "Name,Saldo,Seit,Land\n"
                                      "\"Müller, Hans\",\"12,5\",2024-03-05,AT\n"
                                      "\"Sag \"\"Hallo\"\"\",1234.56,05.03.2024,\n"
                                      "Ohne,,,DE\n");
    auto imported = Run({"import", db_, "Adressen", csv});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // Import prints one object id per line, in row order.
    std::istringstream ids(imported.out);
    std::vector<std::string> oids;
    for (std::string l; std::getline(ids, l);) oids.push_back(l);
    ASSERT_EQ(oids.size(), 3u);
    // An object id is 38 characters long, braces included.
    EXPECT_EQ(oids[0].size(), 38u);

    // The table name in lower case still finds Adressen.
    auto exported = Run({"export", db_, "adressen"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    // Export uses the table's field order with Oid first, two decimals for currency and ISO dates;
    // the row with an empty Land cell exports it empty, while the Ohne row keeps the DE given in
    // the file.
    EXPECT_EQ(exported.out, "Oid,Name,Land,Saldo,Seit,Aktiv\n" + oids[0] +
                                ",\"Müller, Hans\",AT,12.50,2024-03-05,true\n" + oids[1] +
                                ",\"Sag \"\"Hallo\"\"\",,1234.56,2024-03-05,true\n" + oids[2] +
                                ",Ohne,DE,,,true\n");

    // The export reads back in (the object id into a text field of its own).
    ASSERT_EQ(Run({"add-table", db_, "Kopie", "Oid:text", "Name:text", "Land:text",
                   "Saldo:currency", "Seit:date", "Aktiv:boolean"})
                  .status,
              0);
    const std::string withOid = WriteFile("c.csv", exported.out);
    // The Oid column lands in Kopie's own Oid text field.
    EXPECT_EQ(Run({"import", db_, "Kopie", withOid}).status, 0);
    auto json = Run({"export", db_, "Kopie", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"Name\": \"Müller, Hans\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"Saldo\": 1234.56"), std::string::npos) << json.out;
    // JSON writes currency as a number and the Ohne row's missing date as null.
    EXPECT_NE(json.out.find("\"Seit\": null"), std::string::npos) << json.out;
}

TEST_F(CliTest, ExportFollowsANamedIndex) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    const std::string csv =
        WriteFile("l.csv",
                  "ZAHLER,ZahlungsinstrumenteKz,Ausfuehrungsdatum,Lastschriftfolge\n"
                  "B,L,2024-03-06,F\nA,L,2024-03-05,E\nC,L,2024-03-06,E\n");
    ASSERT_EQ(Run({"import", db_, "KMDTA_Lastschriften", csv}).status, 0);
    // A (03-05) must come before C and B (03-06), and C before B on the same date although B comes
    // first in the file.
    auto out = Run({"export", db_, "KMDTA_Lastschriften", "--index", "Ausgabe"}).out;
    EXPECT_LT(out.find(",A,"), out.find(",C,"));
    EXPECT_LT(out.find(",C,"), out.find(",B,"));
}

TEST_F(CliTest, BadInputNamesTheLineAndStoresNothing) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    ASSERT_EQ(Run({"add-table", db_, "T", "Name:text", "Betrag:currency", "Tag:date"}).status, 0);
    struct Case {
        const char* csv;
        const char* mentions;
    };
    const Case cases[] = {
        {"Name,Betrag\na,1\nb,zwölf\n", "Zeile 3"},    {"Name,Tag\na,2024-02-30\n", "Zeile 2"},
        {"Name,Betrag\na,1\nb\n", "Zeile 3"},          {"Name,Nope\na,1\n", "Nope"},
        {"Name,Betrag\n\"a,1\n", "nicht geschlossen"},
    };
    for (const auto& c : cases) {
        auto r = Run({"import", db_, "T", WriteFile("bad.csv", c.csv)});
        EXPECT_EQ(r.status, 1) << c.csv;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.csv << " -> " << r.err;
    }
    // A header alone shows that even the good rows before each fault were not stored.
    EXPECT_EQ(Run({"export", db_, "T"}).out, "Oid,Name,Betrag,Tag\n");
}

// Only a payment run marks an entry as transmitted: an imported one that reads "OK" would be
// removed at the next run without being paid.
TEST_F(CliTest, AnImportIntoTheListRefusesTheMarkOfTransmittedEntries) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    struct Case {
        const char* blz;
        int status;
    };
    // OK in either case or with spaces around and inside is refused; an empty BLZ or OKB is
    // accepted.
    const Case cases[] = {{"OK", 1}, {"ok", 1}, {" O k ", 1}, {"", 0}, {"OKB", 0}};
    for (const auto& c : cases) {
        const std::string csv = std::string("ZAHLER;BLZ;BETRAG\nAnna;") + c.blz + ";10,00\n";
        auto r = Run({"import", db_, "KMDTA_Lastschriften", WriteFile("ls.csv", csv)});
        EXPECT_EQ(r.status, c.status) << c.blz << " -> " << r.err;
        if (c.status) {
            EXPECT_NE(r.err.find("nur der Lauf setzt"), std::string::npos) << r.err;
        }
    }
    EXPECT_EQ(Run({"export", db_, "KMDTA_Lastschriften"}).out.find("Anna;OK"), std::string::npos);
}

// The export's rows without their object ids.
std::string WithoutOids(const std::string& csv) {
    std::istringstream in(csv);
    std::string out;
    for (std::string line; std::getline(in, line);)
        out += (line.size() > 39 && line[0] == '{' ? line.substr(39) : line) + "\n";
    return out;
}

// A text cell a spreadsheet program would run as a formula goes out as text (a leading
// apostrophe, quoted); numbers, negative ones too, stay numbers. Imported again, such a
// cell keeps its apostrophe, and a second export adds none.
TEST_F(CliTest, ExportedTextCellsAreNeverRunAsFormulas) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    ASSERT_EQ(Run({"add-table", db_, "T", "Name:text", "Betrag:currency"}).status, 0);
    struct Case {
        const char* name;  // as imported (a CSV cell)
        const char* betrag;
        const char* exported;  // the row without its object id
        const char* again;     // exported after the export was imported
    };
    // Each case gives the CSV cell, its export without id, and its export after re-import; cells
    // starting with =, +, -, @ or a carriage return gain one apostrophe, and quoting in the second
    // export depends only on the cell's own characters.
    const Case cases[] = {
        {"\"=HYPERLINK(\"\"http://x.example\"\";\"\"Rechnung\"\")\"", "-5,00",
         "\"'=HYPERLINK(\"\"http://x.example\"\";\"\"Rechnung\"\")\",-5.00",
         "\"'=HYPERLINK(\"\"http://x.example\"\";\"\"Rechnung\"\")\",-5.00"},
        {"+49 30 1234", "1", "\"'+49 30 1234\",1.00", "'+49 30 1234,1.00"},
        {"-Rabatt", "2", "\"'-Rabatt\",2.00", "'-Rabatt,2.00"},
        {"@SUMME(A1)", "3", "\"'@SUMME(A1)\",3.00", "'@SUMME(A1),3.00"},
        {"\"\rWagenrücklauf\"", "5", "\"'\rWagenrücklauf\",5.00", "\"'\rWagenrücklauf\",5.00"},
        {"Anna = Bernd", "-1,50", "Anna = Bernd,-1.50", "Anna = Bernd,-1.50"},
    };
    // The input uses semicolons and decimal commas, the expected exports commas and decimal
    // points.
    std::string csv = "Name;Betrag\n", expected = "Oid,Name,Betrag\n", again = expected;
    for (const auto& c : cases) {
        csv += std::string(c.name) + ";" + c.betrag + "\n";
        expected += std::string(c.exported) + "\n";
        again += std::string(c.again) + "\n";
    }
    const auto imported = Run({"import", db_, "T", WriteFile("f.csv", csv)});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const auto exported = Run({"export", db_, "T"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(WithoutOids(exported.out), expected);

    // Back in and out again: the apostrophe stays one, the cells stay text.
    ASSERT_EQ(Run({"add-table", db_, "Kopie", "Name:text", "Betrag:currency"}).status, 0);
    const auto back =
        Run({"import", db_, "Kopie", WriteFile("e.csv", exported.out), "--map", "Oid="});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(WithoutOids(Run({"export", db_, "Kopie"}).out), again);
}

TEST_F(CliTest, ImportReadsWhatSpreadsheetProgramsAndBankingSoftwareWrite) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    ASSERT_EQ(Run({"add-table", db_, "T", "Name:text", "Betrag:currency", "Tag:date"}).status, 0);
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> options;
        const char* rows;  // exported without object ids and header
    };
    // Each case varies separator, encoding, line ends, number format, header case or mapping; the
    // expected rows always show a decimal point and ISO dates.
    const Case cases[] = {
        {"semicolons, Windows-1252, CR LF",
         "Name;Betrag;Tag\r\nM\xFCller;60,00;10.01.2023\r\n",
         {},
         "Müller,60.00,2023-01-10\n"},
        {"commas, UTF-8 with byte order mark",
         "\xEF\xBB\xBFName,Betrag,Tag\nWeiß,\"1.234,56\",2023-01-10\n",
         {},
         "Weiß,1234.56,2023-01-10\n"},
        {"thousands points, header in any case",
         "NAME;betrag;TAG\nA;1.200,00;1.2.2024\n",
         {},
         "A,1200.00,2024-02-01\n"},
        {"quoted separator, empty cells", "Name;Betrag;Tag\n\"B; C\";;\n", {}, "B; C,,\n"},
        {"columns mapped and left out",
         "Nachname;Notiz;Betrag\nD;egal;5\n",
         {"--map", "Nachname=Name, Notiz="},
         "D,5.00,\n"},
        {"encoding named",
         "Name;Betrag\n\xC4rger;1\n",
         {"--encoding", "windows-1252"},
         "Ärger,1.00,\n"},
    };
    for (const auto& c : cases) {
        // Emptying T before each case leaves only that case's rows in the export.
        ASSERT_EQ(Run({"delete", db_, "T", "--all"}).status, 0);
        std::vector<std::string> args{"import", db_, "T", WriteFile("in.csv", c.file)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = Run(args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(WithoutOids(Run({"export", db_, "T"}).out),
                  "Oid,Name,Betrag,Tag\n" + std::string(c.rows))
            << c.what;
    }

    // Every refused row is named with its line and reason; nothing of the file is stored.
    ASSERT_EQ(Run({"delete", db_, "T", "--all"}).status, 0);
    const auto bad = Run({"import", db_, "T",
                          WriteFile("bad.csv",
                                    "Name;Betrag;Tag\nA;1;\nB;12,x;\nC;2;31.02.2024\n"
                                    "D;3\nE;4;\n")});
    EXPECT_EQ(bad.status, 1);
    for (const char* part : {"Zeile 3: Spalte 'Betrag': '12,x'", "Zeile 4: Spalte 'Tag'",
                             "Zeile 5: 2 Spalten", "3 Zeile(n) abgelehnt; nichts importiert"})
        EXPECT_NE(bad.err.find(part), std::string::npos) << part << "\n" << bad.err;
    EXPECT_EQ(Run({"export", db_, "T"}).out, "Oid,Name,Betrag,Tag\n");
    const auto unknown = Run({"import", db_, "T", WriteFile("u.csv", "Name;Telefon\nA;1\n")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("kein Feld 'Telefon'"), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("--map"), std::string::npos) << unknown.err;
}

TEST_F(CliTest, TablesFieldsAndDeleteShowAndRemoveWithoutAnotherTool) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    ASSERT_EQ(Run({"add-table", db_, "T", "Name:text", "Land:text=DE", "Betrag:currency"}).status,
              0);
    ASSERT_EQ(Run({"add-index", db_, "T", "NachName", "Name"}).status, 0);
    ASSERT_EQ(Run({"import", db_, "T", WriteFile("t.csv", "Name;Betrag\nA;1\nB;2\nC;3\n")}).status,
              0);
    // T is listed with the three imported records, and KMDTA_Lastschriften exists in a fresh
    // database without add-table.
    const auto tables = Run({"tables", db_});
    EXPECT_NE(tables.out.find("T | T | 3 | -"), std::string::npos) << tables.out;
    EXPECT_NE(tables.out.find("KMDTA_Lastschriften | Lastschriften | 0"), std::string::npos);
    const auto fields = Run({"fields", db_, "t"});
    EXPECT_NE(fields.out.find("Land | text | DE"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find("Index NachName: Name"), std::string::npos) << fields.out;

    // B (2) and C (3) match, leaving A with Land's default DE.
    const auto deleted = Run({"delete", db_, "T", "--filter", "T->Betrag >= 2"});
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_NE(deleted.out.find("2 Datensätze aus T gelöscht"), std::string::npos) << deleted.out;
    EXPECT_EQ(WithoutOids(Run({"export", db_, "T"}).out), "Oid,Name,Land,Betrag\nA,DE,1.00\n");
    // A filter naming an unknown field is refused with status 1.
    EXPECT_EQ(Run({"delete", db_, "T", "--filter", "T->Nope = 1"}).status, 1);
    EXPECT_EQ(Run({"delete", db_, "T"}).status, 2);  // neither --filter nor --all
    EXPECT_EQ(Run({"fields", db_, "Fehlt"}).status, 1);
}

TEST_F(CliTest, CompanyRefusesBankIdentifiersWithWrongCheckDigits) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    struct Case {
        const char* key;
        const char* value;
        int status;
    };
    // Each identifier appears once valid and once with changed digits or too short; keys match in
    // any case, and an empty IBAN is accepted.
    const Case cases[] = {
        {"IBAN", "DE07250501800000123456", 0},
        {"IBAN", "DE07250501800000123465", 1},
        {"SWIFTBIC", "SPKHDE2HXXX", 0},
        {"SWIFTBIC", "SPKHDE2", 1},
        {"GlaeubigerID", "DE98ZZZ09999999999", 0},
        {"glaeubigerid", "DE98ZZZ09999999990", 1},
        {"IBAN", "", 0},
    };
    for (const auto& c : cases) {
        const auto r = Run({"company", db_, c.key, c.value});
        EXPECT_EQ(r.status, c.status) << c.key << " " << c.value << ": " << r.err;
        if (c.status) {
            EXPECT_NE(r.err.find("Nichts geändert"), std::string::npos) << r.err;
        }
    }
    // The refused second GlaeubigerID left the first one stored.
    EXPECT_EQ(Run({"company", db_, "GlaeubigerID"}).out, "DE98ZZZ09999999999\n");
}

TEST_F(CliTest, AFileThatIsNoDatabaseIsNotCalledARightsProblem) {
    // 4096 bytes of x form a file that is no database, and the message must say so without
    // speaking of access.
    const std::string junk = WriteFile("junk.kdb", std::string(4096, 'x'));
    const auto r = Run({"tables", junk});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("keine Datenbank"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Zugriff"), std::string::npos) << r.err;
}

TEST_F(CliTest, PropertiesVariablesAndCompanyData) {
    ASSERT_EQ(Run({"create", db_}).status, 0);
    struct Case {
        std::vector<std::string> set;
        std::vector<std::string> get;
        const char* value;
    };
    // A database property, one on a table, a private one and a protected variable, each read back
    // under a name in another case than it was set.
    const Case cases[] = {
        {{"KMDTA_Name", "Lastschriften"}, {"kmdta_name"}, "Lastschriften"},
        {{"KMDTA_SettingXML", "a\tb", "--table", "KMDTA_Lastschriften"},
         {"KMDTA_SettingXml", "--table", "kmdta_lastschriften"},
         "a\tb"},
        {{"KMDTA_LogLevel", "On", "--private"}, {"KMDTA_LOGLEVEL", "--private"}, "On"},
        {{"KMDTA_BLZ", "12030000", "--var", "--protected"}, {"KMDTA_BLZ", "--var"}, "12030000"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> set{"property", db_}, get{"property", db_};
        set.insert(set.end(), c.set.begin(), c.set.end());
        get.insert(get.end(), c.get.begin(), c.get.end());
        auto s = Run(set);
        ASSERT_EQ(s.status, 0) << s.err;
        auto g = Run(get);
        EXPECT_EQ(g.status, 0) << g.err;
        EXPECT_EQ(g.out, std::string(c.value) + "\n");
    }
    // Setting an existing property again replaces its value.
    EXPECT_EQ(Run({"property", db_, "KMDTA_Name", "Neu"}).status, 0);  // update
    EXPECT_EQ(Run({"property", db_, "KMDTA_Name"}).out, "Neu\n");
    EXPECT_EQ(Run({"property", db_, "Missing"}).status, 1);
    // A 31-character property name is refused.
    EXPECT_EQ(Run({"property", db_, std::string(31, 'X'), "v"}).status, 1);

    EXPECT_EQ(Run({"company", db_, "name", "Muster GmbH"}).status, 0);
    EXPECT_EQ(Run({"company", db_, "Name"}).out, "Muster GmbH\n");
    // Reading a company key never set here and setting an unknown key both fail with 1.
    EXPECT_EQ(Run({"company", db_, "IBAN"}).status, 1);
    EXPECT_EQ(Run({"company", db_, "Telefon", "1"}).status, 1);
    EXPECT_NE(Run({"company", db_}).out.find("Name: Muster GmbH"), std::string::npos);
}

TEST_F(CliTest, UsageErrorsAndCraftedNames) {
    EXPECT_EQ(Run({}).status, 2);
    EXPECT_EQ(Run({"frobnicate"}).status, 2);
    EXPECT_EQ(Run({"import", "--help"}).status, 0);
    EXPECT_EQ(Run({"export"}).status, 2);
    ASSERT_EQ(Run({"create", db_}).status, 0);
    EXPECT_EQ(Run({"create", db_}).status, 1);  // never overwrites
    EXPECT_EQ(Run({"add-table", db_, "T", "Name"}).status, 2);
    // A table name carrying SQL is refused with a message; an export of a table name with a quote
    // and comment marker is refused too.
    auto r = Run({"add-table", db_, "x; DROP TABLE t1", "F:text"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Ungültiger Tabellenname"), std::string::npos) << r.err;
    EXPECT_EQ(Run({"export", db_, "KMDTA_Lastschriften\"; --"}).status, 1);
    // An unknown format is a usage error, while the same table in the default format exports with
    // 0.
    EXPECT_EQ(Run({"export", db_, "KMDTA_Lastschriften", "--format", "xml"}).status, 2);
    EXPECT_EQ(Run({"export", db_, "KMDTA_Lastschriften"}).status, 0);
}

}  // namespace
