// The DTAUS run end to end on a real host database: file, backup copy, sums, archive,
// confirmations, backup table and list, printouts, messages, stops and failures.
#include "dtaus/CInkasso.h"
#include "dtaus/DtausFixture.h"
#include "dtaus/DtausRecords.h"
#include "host/Windows1252.h"
#include "spreadsheet/PdfTools.h"
#include "support/InjectedFault.h"

namespace kmdta::test {
namespace {

constexpr const char* kDoneNoDM =
    "Die benötigten Unterlagen wurden gedruckt.\r\n\r\n"
    "Bitte nochmals alles kontrollieren. Bei Fehlern können über die \r\n"
    "Schaltfläche \"Sicherung wiederherstellen\" die Daten\r\n"
    "zurückgeholt und Korrekturen vorgenommen werden.";
constexpr const char* kWriterTitle =
    "Fehler in CInkasso.Euroverarbeitung, Fehler beim Erstellen der Austauschdatei!";
constexpr const char* kAdvice =
    "Eine mögliche Fehlerursache wurde im Rahmen dieser Fehlererkennung behoben.\r\n"
    " Bitte versuchen Sie es noch einmal. Sollte die Lastschriftdatei bereits gelöscht sein,\r\n"
    " können Sie diese mit der Schaltfläche >Sicherung wiederherstellen< erneut laden.";

// The fixture file with the day of the fixture's clock in place of its date placeholders.
std::string ExpectedFile() {
    // The eight-letter placeholder is replaced first so the six-letter search cannot land inside
    // it and leave part of it behind.
    std::string s =
        DtausFixture::Read(KMDTA_SOURCE_DIR "/tests/dtaus/fixtures/DTAUS0_three_entries.txt");
    s.replace(s.find("TTMMJJJJ"), 8, "05032024");
    s.replace(s.find("TTMMJJ"), 6, "050324");
    return s;
}

std::string FieldOf(host::Table& t, const char* field) {
    return t.GetFields().Item(field).Value().ToText();
}

class DtausRun : public DtausFixture {
protected:
    // Success is taken from Completed() rather than Inkasso2's return value; every refusal, cancel
    // or failure must leave it false.
    bool Run() {
        CInkasso inkasso;
        inkasso.Inkasso2();
        return inkasso.Completed();
    }
    std::vector<fs::path> Backups() const { return Files("DIRAD_Iradiri/Sicherungen"); }
};

TEST_P(DtausRun, ThreeEntriesGiveTheFixtureFileItsBackupAndEverythingAfter) {
    AddThreeEntries();
    // On failure the streamed message texts show why the run stopped.
    ASSERT_TRUE(Run()) << ::testing::PrintToString(Texts());

    const std::string expected = ExpectedFile();
    EXPECT_EQ(Read(EuroFile()), expected);
    // The exchange file is a row of fixed 128-byte blocks with no line breaks anywhere.
    EXPECT_EQ(Read(EuroFile()).find('\n'), std::string::npos);
    const auto backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    const std::string name = backups[0].filename().string();
    // Backup name: file stem, the fixture day as DDMMYY, an underscore and the time, then the
    // original extension with "EURO" appended.
    EXPECT_TRUE(name.starts_with("DTAUS0050324_")) << name;
    EXPECT_TRUE(name.ends_with(".TXTEURO")) << name;
    EXPECT_EQ(Read(backups[0].string()), expected);

    // Archive, confirmations, backup table, list.
    EXPECT_EQ(Count("KMDTA_LastschriftenArchiv"), 3);
    auto rechnungen = Tbl("Rechnungen");
    std::vector<std::string> confirmed;
    // Each invoice gets "DTAUS " plus its number, the expression of the Rechnungen setting checked
    // in the recover tests.
    for (rechnungen->GoTop(); !rechnungen->Eof(); rechnungen->Skip())
        confirmed.push_back(FieldOf(*rechnungen, "Bestaetigt"));
    EXPECT_EQ(confirmed, (std::vector<std::string>{"DTAUS R-4711", "DTAUS R-4712"}));
    auto mitglieder = Tbl("Mitglieder");
    mitglieder->GoTop();
    EXPECT_EQ(FieldOf(*mitglieder, "Eingezogen"), "ja");
    EXPECT_EQ(Count("KMDTA_Lastschriften"), 0);
    // The sent entries move to the backup table with the amount kept in its text form.
    ASSERT_EQ(Count("KMDTA_LastschriftenSicherung"), 3);
    auto sik = Tbl("KMDTA_LastschriftenSicherung");
    sik->GoTop();
    EXPECT_EQ(FieldOf(*sik, "BLZ"), "50010517");
    EXPECT_EQ(FieldOf(*sik, "BETRAG"), "1234,56");

    // The list: entries in rows 8 to 10, the file name in row 11, the head cells.
    ASSERT_EQ(printouts_.size(), 2u);
    const Printout& list = printouts_[0];
    EXPECT_TRUE(list.file.ends_with("DTAUS0Liste.json"));
    EXPECT_EQ(list.copies, 1);
    EXPECT_EQ(list.Cell(7, 1), "Zahlungspflichtiger");
    EXPECT_EQ(list.Cell(8, 1), "Jürgen Weiß");
    EXPECT_EQ(list.Cell(8, 2), "50010517");
    EXPECT_EQ(list.Cell(8, 5), "1234,56");
    EXPECT_EQ(list.Cell(8, 8), "Kundennr. 0815");
    EXPECT_EQ(list.Cell(9, 1), "Anna Schmidt");
    EXPECT_EQ(list.Cell(10, 3), "987654321");
    EXPECT_EQ(list.Cell(11, 1), "Datei: " + EuroFile());
    EXPECT_EQ(list.Cell(3, 2), "3");
    EXPECT_EQ(list.Cell(3, 4), "EURO");
    EXPECT_EQ(list.Cell(3, 5), "1333,61");
    EXPECT_EQ(list.Cell(4, 8), "97070591");
    EXPECT_EQ(list.Cell(5, 8), "1000123455");
    const Printout& note = printouts_[1];
    EXPECT_TRUE(note.file.ends_with("DTAUS0Begleitzettel.json"));
    EXPECT_EQ(note.copies, 2);
    EXPECT_EQ(note.Cell(18, 4), "3");
    EXPECT_EQ(note.Cell(21, 3), "EUR");
    EXPECT_EQ(note.Cell(21, 4), "1333,61");
    EXPECT_EQ(note.Cell(31, 4), "Verein für Ballspiele e.V.");
    EXPECT_EQ(quits_, 1);

    // The PDFs: the list rows in order right under the column titles, the note twice.
    const auto pdfs = Files("Ausdrucke");
    ASSERT_EQ(pdfs.size(), 2u);
    // pdfs[0] is taken as the note and pdfs[1] as the list, the order their names sort in.
    const std::string noteText = testpdf::Text(pdfs[0].string());
    const std::string listText = testpdf::Text(pdfs[1].string());
    // Two copies of the note give two pages, so its sum must appear twice in the text.
    EXPECT_EQ(testpdf::Pages(pdfs[0].string()), 2);
    std::vector<std::string> lines;
    std::istringstream in(listText);
    for (std::string l; std::getline(in, l);)
        if (l.find_first_not_of(" \f") != std::string::npos) lines.push_back(l);
    auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Zahlungspflichtiger") != std::string::npos;
    });
    // Guards the at[4] access below; a missing title line leaves at at end() and fails here.
    ASSERT_LT(at + 4, lines.end()) << listText;
    EXPECT_NE(at[1].find("Jürgen Weiß"), std::string::npos) << listText;
    EXPECT_NE(at[2].find("Anna Schmidt"), std::string::npos) << listText;
    EXPECT_NE(at[3].find("Ölmühle"), std::string::npos) << listText;
    EXPECT_NE(at[4].find("Datei: "), std::string::npos) << listText;
    const size_t first = noteText.find("1333,61");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(noteText.find("1333,61", first + 1), std::string::npos);

    ASSERT_FALSE(ui_->messages.empty());
    EXPECT_EQ(ui_->messages.back().text, kDoneNoDM);
    EXPECT_EQ(ui_->messages.back().flags, host::mb::Information);
    EXPECT_EQ(ui_->messages.back().title, kAddonName);
}

TEST_P(DtausRun, ASumBelowTenCentsPrintsAsAnAmount) {
    AddEntry({"Anna Schmidt", "1", "37040044", "0,05", "", "", "EUR", "", ""});
    ASSERT_TRUE(Run());
    EXPECT_EQ(printouts_.at(0).Cell(3, 5), "0,05");
    EXPECT_EQ(printouts_.at(1).Cell(21, 4), "0,05");
    // Skipping the 128-byte A record, the eleven digits at offset 79 of the first C record hold
    // the amount in cents, so 0,05 becomes 5 padded with zeros.
    EXPECT_EQ(Read(EuroFile()).substr(128 + 79, 11), "00000000005");
}

TEST_P(DtausRun, OnlyTheListIsPrintedForListOnly) {
    dtaus::SetPresetChoice(dtaus::choice::ListOnly);
    AddThreeEntries();
    ASSERT_TRUE(Run());
    ASSERT_EQ(printouts_.size(), 1u);
    EXPECT_TRUE(printouts_[0].file.ends_with("DTAUS0Liste.json"));
    EXPECT_EQ(Files("Ausdrucke").size(), 1u);
}

// The file carries euros only, and "EUR" is read in any case. An entry in another currency
// is refused before anything is written; no run leaves a transmitted entry in the list, so
// three runs in a row send each entry once.
TEST_P(DtausRun, CurrenciesAreReadInAnyCaseAndOthersAreRefusedBeforeAnything) {
    struct Case {
        const char* waehrung;
        bool carried;
    };
    for (const Case c : {Case{"EUR", true}, Case{"eur", true}, Case{"Eur", true},
                         Case{"DEM", false}, Case{"USD", false}, Case{"", false}}) {
        SCOPED_TRACE(c.waehrung);
        TearDown();
        SetUp();
        AddThreeEntries();
        // A fourth entry whose currency varies per case; only a case-insensitive "EUR" may be
        // carried.
        AddEntry({"Vierte", "5", "10020030", "10,00", "", "", c.waehrung, "", "vier"});
        EXPECT_EQ(Run(), c.carried);
        if (!c.carried) {
            EXPECT_FALSE(fs::exists(EuroFile()));
            EXPECT_TRUE(Backups().empty());
            EXPECT_EQ(Count("KMDTA_Lastschriften"), 4);
            EXPECT_EQ(Count("KMDTA_LastschriftenArchiv"), 0);
            const std::string told = Texts().back();
            EXPECT_NE(told.find("1 Eintrag kann nicht in die DTAUS-Datei geschrieben werden"),
                      std::string::npos)
                << told;
            EXPECT_NE(told.find("1 in einer anderen Währung als EUR"), std::string::npos) << told;
            continue;
        }
        // One A block, four C records of two blocks each and one E block: 128 × 10 = 1280 bytes.
        EXPECT_EQ(Read(EuroFile()).size(), 128u * (2 + 4 * 2));  // A, 4 C of two blocks, E
        EXPECT_EQ(Count("KMDTA_Lastschriften"), 0);
        EXPECT_EQ(Count("KMDTA_LastschriftenSicherung"), 4);
        EXPECT_EQ(Texts().back(), kDoneNoDM);
        // Later runs find the list empty and fail, so the backup and archive counts stay those of
        // the single run.
        EXPECT_FALSE(Run());
        EXPECT_FALSE(Run());
        EXPECT_EQ(Backups().size(), 1u);
        EXPECT_EQ(Count("KMDTA_LastschriftenArchiv"), 4);
    }
}

// Nothing planted at a name the run writes is written through: the old exchange file's
// name is cleared as before (a link to a file is only removed), a dangling link there is
// refused before anything is sent, a taken backup or printout name is passed over.
TEST_P(DtausRun, ALinkAtANameTheRunWritesIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* at;  // below the database folder
        bool dangling;   // the link points where nothing is yet
        bool sent;
    };
    const Case cases[] = {
        {"the exchange file", "DIRAD_Iradiri/DTAUS/EURO/DTAUS0.TXT", false, true},
        {"the exchange file, dangling", "DIRAD_Iradiri/DTAUS/EURO/DTAUS0.TXT", true, false},
        {"the backup copy", "DIRAD_Iradiri/Sicherungen/DTAUS0050324_140709.TXTEURO", false, true},
        {"the temporary name of earlier versions",
         "DIRAD_Iradiri/DTAUS/EURO/.DTAUS0.TXT.kmdta-part", true, true},
        {"the printout", "Ausdrucke/DTAUS0Liste_20240305_140709.pdf", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // In the dangling cases the link points at a name that does not exist yet; the run must
        // not create it.
        const fs::path outside = dir_ / (c.dangling ? "neu.txt" : "kostbar.txt");
        if (!c.dangling) std::ofstream(outside) << "unberührt";
        fs::create_directories((dir_ / c.at).parent_path());
        // The link sits exactly where the run would write, so any write through it would reach the
        // outside file.
        fs::create_symlink(outside, dir_ / c.at);
        AddThreeEntries();
        // Only a dangling link at the exchange file name stops the run; the other links are
        // removed or passed over.
        EXPECT_EQ(Run(), c.sent) << ::testing::PrintToString(Texts());
        if (c.dangling)
            EXPECT_FALSE(fs::exists(outside));
        else
            EXPECT_EQ(Read(outside.string()), "unberührt");
        EXPECT_EQ(Count("KMDTA_Lastschriften"), c.sent ? 0 : 3);
        if (c.sent) {
            EXPECT_EQ(Read(EuroFile()), ExpectedFile());
            continue;
        }
        bool named = false;
        // The refusal must name the link's full path so the user can find it.
        for (const auto& t : Texts()) named |= t.find((dir_ / c.at).string()) != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(Texts());
    }
}

// Two runs in the same second: the second run's backup copy gets a name of its own.
TEST_P(DtausRun, ALaterRunInTheSameSecondKeepsTheFirstBackupCopy) {
    AddThreeEntries();
    ASSERT_TRUE(Run());
    const auto first = Backups();
    ASSERT_EQ(first.size(), 1u);
    const std::string firstCopy = Read(first[0].string());
    AddEntry({"Neu", "1", "10020030", "1,00", "", "", "EUR", "", "neu"});
    ASSERT_TRUE(Run());
    const auto both = Backups();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(Read(first[0].string()), firstCopy);
    // With the fixture clock fixed, the second run falls in the same second and gets " (2)" before
    // the extension; that name sorts first because a space sorts before a dot.
    EXPECT_EQ(both[0].filename(), "DTAUS0050324_140709 (2).TXTEURO");
    EXPECT_EQ(Read(both[0].string()), Read(EuroFile()));
}

// The archive holds one row per source key: "Neu" repeats the archived key "alt" and adds nothing,
// and the two "Zweimal" rows add one, giving 2.
TEST_P(DtausRun, AnEntryIsArchivedOncePerDupCheck) {
    const std::string r = AddSource("Rechnungen", "R-1");
    AddEntry({"Alt", "1", "10020030", "1,00", "", "", "EUR", "Rechnungen", r + "|alt"},
             "KMDTA_LastschriftenArchiv");
    AddEntry({"Neu", "1", "10020030", "1,00", "", "", "EUR", "Rechnungen", r + "|alt"});
    AddEntry({"Zweimal", "2", "10020030", "2,00", "", "", "EUR", "Rechnungen", r + "|neu"});
    AddEntry({"Zweimal", "2", "10020030", "2,00", "", "", "EUR", "Rechnungen", r + "|neu"});
    ASSERT_TRUE(Run());
    EXPECT_EQ(Count("KMDTA_LastschriftenArchiv"), 2);
    auto archiv = Tbl("KMDTA_LastschriftenArchiv");
    archiv->GoTop();
    EXPECT_EQ(FieldOf(*archiv, "ZAHLER"), "Alt");  // the old row keeps its values
    // All three entries are in the file all the same.
    EXPECT_EQ(Read(EuroFile()).size(), 128u * (1 + 3 * 2 + 1));
}

TEST_P(DtausRun, ConfirmationsThatCannotBeMadeAreLeftOut) {
    // The first setting of a table wins; a broken expression or an unknown record is
    // passed over without a message and the run goes on.
    SetSetting("Mitglieder", "kmdta_settingZwei", "Eingezogen", "\"zweite\"");
    // A full 21-field setting whose expression is an unclosed string literal, so evaluating it
    // fails.
    Tbl("Rechnungen")
        ->GetProperties()
        .Item("KMDTA_SettingXML")
        .SetValue(host::Variant(debitlist::JoinTableSetting(
            {"Rechnungen", "", "", "", "", "", "", "", "Bestaetigt", "\"kaputt", "",
             "",           "", "", "", "", "", "", "", "",           ""})));
    const std::string m = AddSource("Mitglieder", "Anna");
    const std::string r = AddSource("Rechnungen", "R-1");
    AddEntry({"Anna", "1", "10020030", "1,00", "", "", "EUR", "Mitglieder", m});
    AddEntry({"Rechnung", "2", "10020030", "2,00", "", "", "EUR", "Rechnungen", r});
    // "{kein}" names no Mitglieder record, so its confirmation is skipped while the other two
    // still run.
    AddEntry({"Unbekannt", "3", "10020030", "3,00", "", "", "EUR", "Mitglieder", "{kein}"});
    ASSERT_TRUE(Run()) << ::testing::PrintToString(Texts());
    auto mitglieder = Tbl("Mitglieder");
    mitglieder->GoTop();
    EXPECT_EQ(FieldOf(*mitglieder, "Eingezogen"), "ja");
    auto rechnungen = Tbl("Rechnungen");
    rechnungen->GoTop();
    EXPECT_EQ(FieldOf(*rechnungen, "Bestaetigt"), "");
    // Neither the broken expression nor the unknown record adds a message.
    EXPECT_EQ(ui_->messages.size(), 1u);  // only the closing message
}

TEST_P(DtausRun, PreconditionsStopBeforeAnythingChanges) {
    struct Case {
        const char* name;
        bool withEntry;
        const char* emptyVar;  // a base data variable set to ""
        const char* betrag;
        std::string message;
    } cases[] = {
        {"empty list", false, nullptr, "1,00",
         "Die Datenaustauschliste kann nicht erzeugt werden, da keine Daten vorliegen"},
        {"base data", true, "KMDTA_KontoNr", "1,00",
         "Bitte vervollständigen Sie noch die BasisDaten "},
        {"amount", true, nullptr, "12,345",
         "1 Eintrag kann nicht in die DTAUS-Datei geschrieben werden:\r\n   1 mit einem "
         "Betrag, der kein eindeutiger Euro-Betrag über 0 mit höchstens zwei "
         "Nachkommastellen ist:\r\n   Nr. 1 für 'Anna': Betrag \"12,345\"\r\n\r\nBitte "
         "nehmen Sie diese Einträge aus der Liste, korrigieren Sie sie oder verwenden Sie den "
         "SEPA-Lauf. Die Datenaustauschdatei wurde nicht erstellt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // An old exchange file that every precondition stop must leave untouched, unlike a cancel,
        // which removes it.
        std::ofstream(EuroFile()) << "alt";
        if (c.withEntry) AddEntry({"Anna", "1", "10020030", c.betrag, "", "", "EUR", "", ""});
        // Blanks one persisted base-data variable so the base-data check refuses the run.
        if (c.emptyVar)
            gDB->GetParser().GetPersistVars().Item(c.emptyVar).SetValue(host::Variant(""));
        EXPECT_FALSE(Run());
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text, c.message);
        EXPECT_EQ(ui_->messages[0].flags, host::mb::Exclamation);
        EXPECT_EQ(ui_->messages[0].title, kAddonName);
        EXPECT_EQ(Read(EuroFile()), "alt");
        EXPECT_TRUE(Backups().empty());
        EXPECT_EQ(Count("KMDTA_Lastschriften"), c.withEntry ? 1 : 0);
        EXPECT_TRUE(printouts_.empty());
    }
}

TEST_P(DtausRun, CancellingWritesNothing) {
    dtaus::SetPresetChoice(dtaus::choice::Cancelled);
    AddThreeEntries();
    std::ofstream(EuroFile()) << "alt";
    EXPECT_FALSE(Run());
    EXPECT_FALSE(fs::exists(EuroFile()));  // the old file is gone, as the run removes it
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(Count("KMDTA_Lastschriften"), 3);
    EXPECT_EQ(Count("KMDTA_LastschriftenArchiv"), 0);
    EXPECT_TRUE(printouts_.empty());
    EXPECT_TRUE(ui_->messages.empty());
}

TEST_P(DtausRun, FailuresTakeTheWritersErrorPath) {
    struct Case {
        const char* name;
        std::function<void(DtausRun&)> breakIt;
        bool fileComplete;  // the failure comes after the file was written
        long listLeft;
    } cases[] = {
        {"missing folder", [](DtausRun& t) { fs::remove_all(t.dir_ / "DIRAD_Iradiri/DTAUS/EURO"); },
         false, 3},
        {"missing template",
         [](DtausRun& t) { fs::remove(t.dir_ / "DIRAD_Iradiri/DTAUS/DTAUS0Liste.json"); }, true, 0},
        {"no spreadsheet",
         [](DtausRun&) { host::RegisterSpreadsheetServer("Excel.Application", {}); }, true, 0},
        {"print failure", [](DtausRun& t) { std::ofstream(t.PrintFolder()) << "kein Ordner"; },
         true, 0},
        // The database refuses the archive row of the second entry: the file, its backup
        // copy and the database changes go together, so none of them happens.
        {"database refuses a write",
         [](DtausRun& t) {
             FailWrites(t.file_, "KMDTA_LastschriftenArchiv", "BEFORE INSERT",
                        "(SELECT count(*) FROM t_self) >= 1");
         },
         false, 3},
    };
    // Every failure ends in the writer's error title and the retry advice with only an OK button.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        AddThreeEntries();
        c.breakIt(*this);
        EXPECT_FALSE(Run());
        ASSERT_EQ(ui_->messages.size(), 2u) << ::testing::PrintToString(Texts());
        EXPECT_EQ(ui_->messages[0].title, kWriterTitle);
        EXPECT_EQ(ui_->messages[1].text, kAdvice);
        EXPECT_EQ(ui_->messages[1].flags, host::mb::OKOnly);
        // Failures after the file was written leave the file in place and the list emptied;
        // earlier ones leave no file, both folders empty and all three list rows.
        if (c.fileComplete) {
            EXPECT_EQ(Read(EuroFile()), ExpectedFile());
        } else {
            EXPECT_FALSE(fs::exists(EuroFile()));
            for (const char* folder : {"DIRAD_Iradiri/DTAUS/EURO", "DIRAD_Iradiri/Sicherungen"}) {
                // The error_code form turns a folder removed by the case into an end iterator, so
                // it counts as empty instead of throwing.
                std::error_code ec;
                EXPECT_EQ(fs::directory_iterator(dir_ / folder, ec), fs::directory_iterator());
            }
            EXPECT_EQ(Count("KMDTA_LastschriftenArchiv"), 0);
        }
        EXPECT_EQ(Count("KMDTA_Lastschriften"), c.listLeft);
    }
}

TEST_P(DtausRun, TheSpreadsheetNamesItselfWhenItCannotStart) {
    // An empty registration for this server name makes the spreadsheet fail to start; the first
    // message must name the application and object type.
    host::RegisterSpreadsheetServer("Excel.Application", {});
    AddThreeEntries();
    EXPECT_FALSE(Run());
    ASSERT_EQ(ui_->messages.size(), 2u);
    EXPECT_EQ(ui_->messages[0].text,
              "Fehler &H80046050 in CApplications.ExcelApp\r\n\r\nAnwendung: Microsoft Excel\r\n"
              "Objekttyp: Excel.Application");
}

INSTANTIATE_TEST_SUITE_P(Engines, DtausRun, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
