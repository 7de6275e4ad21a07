// What makes a file a bank takes as it is: the scheme of each debit, due dates the banks can
// keep, signature dates, end-to-end ids and purpose lines; and what the run tells about the
// entries it refused or moved (summary and notes). Today is Tuesday, 5 March 2024.
#include <filesystem>

#include "../paylib/PaylibTestSupport.h"
#include "SepaFixture.h"
#include "sepa/PlannedRows.h"
#include "sepa/modSepaLists_Internal.h"
#include "support/Environment.h"

namespace kmdta::test {
namespace {

using host::Date;

// Fixture with helpers for exchange-file paths, schema checks of every written file, and the
// refusal text of an entry.
class SepaRules : public SepaFixture {
protected:
    std::string XmlPath(const std::string& name) const {
        return (dir_ / "AddOns/KMDTA/Austauschdateien" / name).string();
    }
    // Every exchange file written validates against its schema.
    void ExpectFilesValid() {
        for (const auto& name : Files("Austauschdateien")) {
            // Names starting with "Lastschriften" are checked as pain.008.001.08 debit files, all
            // others as pain.001.001.09 transfer files.
            const bool debits = name.rfind("Lastschriften", 0) == 0;
            EXPECT_EQ(paylib_test::SchemaErrors(XmlPath(name),
                                                debits ? "pain.008.001.08" : "pain.001.001.09"),
                      "")
                << name;
        }
    }
    // The BANK column holds the reason an entry was refused.
    std::string Bank(const std::string& entry) {
        return RowOf("KMDTA_Lastschriften", entry)["BANK"];
    }
};

// ---- scheme ---------------------------------------------------------------------------------

TEST_P(SepaRules, B2BAndCoreDebitsGoIntoBlocksAndFilesOfTheirOwnAndUnknownKindsAreRefused) {
    struct Case {
        const char* onlyOneFile;
        std::vector<std::string> suffixes;  // of the exchange files, in name order
    };
    // With "False", B2B and core debits each get a file, and "_B2B_Erst" sorts before "_Erst".
    // With "True", both share one "_etc" file.
    const Case cases[] = {
        {"False", {"2030-03-01_B2B_Erst.xml", "2030-03-01_Erst.xml"}},
        {"True", {"2030-03-01_etc.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onlyOneFile);
        // TearDown then SetUp gives each case a fresh database.
        TearDown();
        SetUp();
        SetDbProperty("KMDTA_OnlyOneFile", c.onlyOneFile);
        // In the order of the index the kinds come mixed.
        AddDebit({.name = "Core", .art = "CORE"});
        // " b2b " and "B 2 B" both count as B2B, so spacing and case are ignored. An empty kind
        // counts as CORE, and COR1 is refused.
        AddDebit({.name = "Firma", .art = " b2b "});
        AddDebit({.name = "Ohne", .art = ""});  // saved through the list view: CORE
        AddDebit({.name = "Werk", .art = "B 2 B"});
        const auto unknown = AddDebit({.name = "Alt", .art = "COR1"});

        const std::string summary = Run();
        // The refusal names the unknown kind and the two accepted ones.
        EXPECT_EQ(Bank(unknown.entry), "Unbekannte Lastschriftart \"COR1\" (möglich: CORE, B2B)");
        const auto xml = Files("Austauschdateien");
        ASSERT_EQ(xml.size(), c.suffixes.size()) << summary;
        for (size_t i = 0; i < xml.size(); ++i)
            EXPECT_TRUE(xml[i].ends_with(" zum " + c.suffixes[i])) << xml[i];
        ExpectFilesValid();

        // Each scheme one block, whatever file it is in.
        int core = 0, b2b = 0, blocks = 0;
        for (const auto& name : xml) {
            paylib_test::PainDoc doc(XmlPath(name));
            blocks += doc.Count("//p:PmtInf");
            core += doc.Count("//p:PmtInf[p:PmtTpInf/p:LclInstrm/p:Cd='CORE']/p:DrctDbtTxInf");
            b2b += doc.Count("//p:PmtInf[p:PmtTpInf/p:LclInstrm/p:Cd='B2B']/p:DrctDbtTxInf");
            if (name.find("_B2B_") != std::string::npos) {
                // Only the two B2B payers appear in the B2B file.
                EXPECT_EQ(doc.Count("//p:Dbtr[p:Nm='Anna Firma' or p:Nm='Anna Werk']"), 2);
            }
        }
        EXPECT_EQ(blocks, 2);
        EXPECT_EQ(core, 2);
        EXPECT_EQ(b2b, 2);
        // Only the refused COR1 entry remains.
        EXPECT_EQ(Rows("KMDTA_Lastschriften").size(), 1u);
    }
}

// ---- due dates ------------------------------------------------------------------------------

struct DueCase {
    const char* name;
    Date due;
    const char* movedTo;  // nullptr: kept
    const char* refusal;  // with "Ablehnen"; nullptr: kept
};

// Today is Tuesday 5 March 2024, so the earliest date is 06.03.2024. Sunday 3 March 2030 moves to
// Monday 4 March, and 25 December 2030 skips the 26th as well to reach the 27th. Monday stays.
// movedTo is used by default, refusal when the database says so.
const DueCase kDueCases[] = {
    {"Vergangen", Date::FromParts(2024, 2, 1), "06.03.2024",
     "Fälligkeitstag 01.02.2024 liegt in der Vergangenheit (frühestens möglich: 06.03.2024)"},
    {"Heute", Date::FromParts(2024, 3, 5), "06.03.2024",
     "Fälligkeitstag 05.03.2024 ist bei Einreichung heute nicht mehr erreichbar (frühestens "
     "möglich: 06.03.2024)"},
    {"Sonntag", Date::FromParts(2030, 3, 3), "04.03.2030",
     "Fälligkeitstag 03.03.2030 ist kein Bankarbeitstag (frühestens möglich: 04.03.2030)"},
    {"Weihnachten", Date::FromParts(2030, 12, 25), "27.12.2030",
     "Fälligkeitstag 25.12.2030 ist kein Bankarbeitstag (frühestens möglich: 27.12.2030)"},
    {"Neujahr", Date::FromParts(2031, 1, 1), "02.01.2031",
     "Fälligkeitstag 01.01.2031 ist kein Bankarbeitstag (frühestens möglich: 02.01.2031)"},
    {"Montag", Date::FromParts(2030, 3, 4), nullptr, nullptr},
};

// Six debits on five due dates end up in four files.
TEST_P(SepaRules, DueDatesTheBankWouldNotKeepAreMovedAndJoinTheGroupOfTheirNewDate) {
    std::vector<DebitIds> ids;
    for (const auto& c : kDueCases) ids.push_back(AddDebit({.name = c.name, .datum = c.due}));

    const std::string summary = Run();
    // Past and today share the earliest date; Sunday joins Monday.
    EXPECT_EQ(summary.rfind("Es wurden 4 Austauschdateien erstellt.\r\n\r\n"
                            "Überprüfen Sie bitte alle Begleitzettel auf Vollständigkeit!\r\n\r\n"
                            "Fälligkeitstag verschoben (5):\r\n"
                            "   Anna Vergangen, 10,00 EUR: vom 01.02.2024 auf den 06.03.2024\r\n",
                            0),
              0u)
        << summary;
    // Past and today make 2 in the 2024-03-06 file, and Sunday and Monday make 2 in the 2030-03-04
    // file.
    const auto xml = Files("Austauschdateien");
    const std::vector<std::pair<std::string, int>> expected = {
        {" zum 2024-03-06_Erst.xml", 2},
        {" zum 2030-03-04_Erst.xml", 2},
        {" zum 2030-12-27_Erst.xml", 1},
        {" zum 2031-01-02_Erst.xml", 1},
    };
    ASSERT_EQ(xml.size(), expected.size()) << summary;
    for (size_t i = 0; i < xml.size(); ++i) {
        EXPECT_TRUE(xml[i].ends_with(expected[i].first)) << xml[i];
        EXPECT_EQ(Count(Xml(xml[i]), "<DrctDbtTxInf>"), expected[i].second) << xml[i];
    }
    ExpectFilesValid();

    // The date sent is the one in backup, archive and mandate.
    const auto archive = Rows("KMDTA_LastschriftenArchiv");
    const auto backup = Rows("KMDTA_LastschriftenSicherung");
    ASSERT_EQ(archive.size(), std::size(kDueCases));
    for (size_t i = 0; i < std::size(kDueCases); ++i) {
        const auto& c = kDueCases[i];
        SCOPED_TRACE(c.name);
        // The date sent is the moved date, or else the due date unchanged.
        const std::string sent = c.movedTo ? c.movedTo : c.due.Format("dd.MM.yyyy");
        for (const auto* rows : {&archive, &backup}) {
            const auto row = std::find_if(rows->begin(), rows->end(), [&](const auto& r) {
                return r.at("ZAHLER") == std::string("Anna ") + c.name;
            });
            ASSERT_NE(row, rows->end());
            EXPECT_EQ(row->at("Ausfuehrungsdatum"), sent);
        }
        // The mandate's last use also records the date sent.
        EXPECT_EQ(RowOf("Adressen", ids[i].address).at("LetzteVerwendung"), sent);
        const std::string line = "   Anna " + std::string(c.name) + ", 10,00 EUR: vom " +
                                 c.due.Format("dd.MM.yyyy") + " auf den " + sent;
        // A moved line appears exactly for the five moved cases, and never for Montag.
        EXPECT_EQ(summary.find(line) != std::string::npos, c.movedTo != nullptr) << summary;
    }
}

TEST_P(SepaRules, DueDatesAreRefusedWhenTheDatabaseSaysSoAndAnUnknownWordStopsTheRun) {
    // The word is matched without regard to case.
    SetDbProperty("KMSEPA_Faelligkeit", "ablehnen");
    std::vector<std::string> entries;
    for (const auto& c : kDueCases)
        entries.push_back(AddDebit({.name = c.name, .datum = c.due}).entry);

    const std::string summary = Run();
    // Only Montag is sent, so one file; the other five are refused with the reasons listed in
    // kDueCases.
    EXPECT_EQ(Files("Austauschdateien").size(), 1u) << summary;
    ExpectFilesValid();
    for (size_t i = 0; i < std::size(kDueCases); ++i) {
        const auto& c = kDueCases[i];
        SCOPED_TRACE(c.name);
        if (!c.refusal) {
            EXPECT_TRUE(RowOf("KMDTA_Lastschriften", entries[i]).empty());
            continue;
        }
        EXPECT_EQ(Bank(entries[i]), c.refusal);
        EXPECT_NE(summary.find("   Anna " + std::string(c.name) + ", 10,00 EUR: " + c.refusal),
                  std::string::npos)
            << summary;
    }
    EXPECT_NE(summary.find("\r\n5 Lastschriften konnten wegen ungültiger Daten nicht erstellt "
                           "werden."),
              std::string::npos);

    ui_->messages.clear();
    // An unknown word stops the run before any entry: the summary is empty, one message names the
    // value, and no file is added.
    SetDbProperty("KMSEPA_Faelligkeit", "später");
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text.rfind(
                  "Die Datenbankeigenschaft 'KMSEPA_Faelligkeit' enthält \"später\".", 0),
              0u);
    EXPECT_EQ(Files("Austauschdateien").size(), 1u);
}

// A transfer dated today is kept, while one dated in the past moves to today.
TEST_P(SepaRules, ACreditTransferMayBeExecutedTodayButNotInThePast) {
    const auto today = AddDebit({.name = "Heute", .datum = Date::FromParts(2024, 3, 5), .kz = "G"});
    const auto past = AddDebit({.name = "Alt", .datum = Date::FromParts(2024, 3, 1), .kz = "G"});
    const std::string summary = Run(1);
    const auto xml = Files("Austauschdateien");
    ASSERT_EQ(xml.size(), 1u) << summary;
    EXPECT_TRUE(xml[0].ends_with(" zum 2024-03-05_Erst.xml")) << xml[0];
    ExpectFilesValid();
    EXPECT_NE(summary.find("   Anna Alt, 10,00 EUR: vom 01.03.2024 auf den 05.03.2024"),
              std::string::npos)
        << summary;
    // The entry dated today is not named in the summary, so it was not moved.
    EXPECT_EQ(summary.find("Anna Heute"), std::string::npos) << summary;
    (void)today;
    (void)past;
}

// ---- signature dates ------------------------------------------------------------------------

TEST_P(SepaRules, DebitsNeedAMandateSignedByTodayTransfersNeedNone) {
    struct Case {
        const char* name;
        host::Variant unterschrift;
        const char* kz;
        const char* refusal;  // nullptr: sent
    };
    // A null and an empty date both count as missing; a date after today is refused. A transfer
    // needs no date at all.
    const Case cases[] = {
        {"Ohne", host::Variant(), "L", "Datum der Mandatsunterschrift fehlt"},
        {"Leer", host::Variant(""), "L", "Datum der Mandatsunterschrift fehlt"},
        {"Morgen", host::Variant(Date::FromParts(2024, 3, 6)), "L",
         "Mandat erst am 06.03.2024 unterschrieben, nach dem heutigen Tag"},
        {"Heute", host::Variant(Date::FromParts(2024, 3, 5)), "L", nullptr},
        {"Ueberweisung", host::Variant(), "G", nullptr},
    };
    std::vector<std::string> entries;
    for (const auto& c : cases)
        entries.push_back(
            AddDebit({.name = c.name, .kz = c.kz, .unterschrift = c.unterschrift}).entry);

    // Run(0) sends the debits and Run(1) the transfers; no dialog may appear.
    const std::string debits = Run(0);
    const std::string transfers = Run(1);
    EXPECT_TRUE(ui_->messages.empty()) << ::testing::PrintToString(Messages());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].refusal)
            EXPECT_EQ(Bank(entries[i]), cases[i].refusal);
        else
            EXPECT_TRUE(RowOf("KMDTA_Lastschriften", entries[i]).empty());
    }
    // Two files: the Heute debit and the transfer.
    EXPECT_EQ(Files("Austauschdateien").size(), 2u) << debits << "\n" << transfers;
    ExpectFilesValid();
}

// ---- end-to-end ids -------------------------------------------------------------------------

TEST_P(SepaRules, EveryTransactionKeepsItsEndToEndIdThroughRestoreAndRerun) {
    // No own id, so the id is derived from the record id.
    const auto derived = AddDebit({.name = "Ohne"});
    AddDebit({.name = "Eigene", .endToEndId = "RE-2024/0001"});
    const auto transfer = AddDebit({.name = "Ueberweisung", .kz = "G"});
    Run(0);
    Run(1);
    ExpectFilesValid();

    // The record id's 32 hex digits, without braces and dashes.
    const std::string hex = modSepaLists::EndToEndIdOf(derived.entry);
    ASSERT_EQ(hex.size(), 32u);
    // Maps each payer to the id found in the files.
    std::map<std::string, std::string> sent;  // payer -> id in the file
    for (const auto& name : Files("Austauschdateien")) {
        paylib_test::PainDoc doc(XmlPath(name));
        for (const char* payer : {"Anna Ohne", "Anna Eigene"})
            if (doc.Count(std::string("//p:DrctDbtTxInf[p:Dbtr/p:Nm='") + payer + "']"))
                sent[payer] = doc.Str(std::string("//p:DrctDbtTxInf[p:Dbtr/p:Nm='") + payer +
                                      "']/p:PmtId/p:EndToEndId");
        if (doc.Count("//p:CdtTrfTxInf"))
            sent["Anna Ueberweisung"] = doc.Str("//p:CdtTrfTxInf/p:PmtId/p:EndToEndId");
    }
    EXPECT_EQ(sent["Anna Ohne"], hex);
    EXPECT_EQ(sent["Anna Eigene"], "RE-2024/0001");
    EXPECT_EQ(sent["Anna Ueberweisung"], modSepaLists::EndToEndIdOf(transfer.entry));
    // The archive keeps it for matching a returned debit.
    for (const auto& row : Rows("KMDTA_LastschriftenArchiv"))
        EXPECT_EQ(row.at("EndToEndId"), sent[row.at("ZAHLER")]) << row.at("ZAHLER");

    // Restored under new record ids, the debits are sent again under the ids they had.
    ui_->QueueAnswer(host::answer::Yes);
    // The restore writes new record ids but keeps each EndToEndId in the row.
    ASSERT_TRUE(Recover());
    for (const auto& row : Rows("KMDTA_Lastschriften")) {
        EXPECT_NE(row.at("Oid"), derived.entry);
        EXPECT_EQ(row.at("EndToEndId"), sent[row.at("ZAHLER")]);
    }
    // The folders are cleared, so the rerun's file is the only one listed.
    for (const char* folder : {"Austauschdateien", "Begleitzettel", "Sicherungen"})
        std::filesystem::remove_all(dir_ / "AddOns/KMDTA" / folder);
    Run(0);
    const auto again = Files("Austauschdateien");
    ASSERT_EQ(again.size(), 1u);
    paylib_test::PainDoc doc(XmlPath(again[0]));
    // The rerun sends the same hex id although the record id has changed.
    EXPECT_EQ(doc.Str("//p:DrctDbtTxInf[p:Dbtr/p:Nm='Anna Ohne']/p:PmtId/p:EndToEndId"), hex);
}

// A braced record id gives its hex digits in capitals. Any other id keeps only the allowed
// characters, drops slashes at the ends and doubled slashes, and stops at 35 characters: the 40
// digits give 35.
TEST(EndToEndIdOf, HexDigitsOfTheRecordIdOrTheSepaCharactersOfAnotherId) {
    const std::pair<const char*, const char*> cases[] = {
        {"{0189ABCD-1234-4DEF-89AB-0123456789EF}", "0189ABCD12344DEF89AB0123456789EF"},
        {"{0189abcd-1234-4def-89ab-0123456789ef}", "0189ABCD12344DEF89AB0123456789EF"},
        {"/R-1//2024/", "R-1/2024"},
        {"Nr. 7 (Zählung)", "Nr. 7 (Zhlung)"},
        {"0123456789012345678901234567890123456789", "01234567890123456789012345678901234"},
    };
    for (const auto& [oid, id] : cases) EXPECT_EQ(modSepaLists::EndToEndIdOf(oid), id) << oid;
}

// ---- purpose lines --------------------------------------------------------------------------

// The run plans with the ids packed; every id must come back exactly as it was read, whatever
// its form.
TEST(OidStore, EveryIdComesBackAsItWasStored) {
    // The host's form is packed; any other form, even nearly matching, must round-trip unchanged.
    const char* const ids[] = {
        "{0190F3A2-7C41-4B2E-9D10-00AB12CD34EF}",  // the host's form: packed
        "{FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF}",
        "{00000000-0000-0000-0000-000000000000}",
        "{0190f3a2-7c41-4b2e-9d10-00ab12cd34ef}",  // small letters: kept as they are
        "{0190F3A2-7C41-4B2E-9D10-00AB12CD34E}",   // one digit short
        "{0190F3A2+7C41-4B2E-9D10-00AB12CD34EF}",  // another separator
        "0190F3A2-7C41-4B2E-9D10-00AB12CD34EFXX",  // no braces, same length
        "R-1",
        "",
    };
    kmdta::modSepaLists::OidStore store;
    std::vector<std::uint32_t> index;
    // Add returns an index, and Get with that index must return the same text.
    for (const char* id : ids) index.push_back(store.Add(id));
    for (std::size_t i = 0; i < std::size(ids); ++i) EXPECT_EQ(store.Get(index[i]), ids[i]);
}

// Both lines are trimmed, and the comma is added only when both are non-empty.
TEST(JoinPurpose, ACommaOnlyBetweenTwoLines) {
    const struct {
        const char* first;
        const char* second;
        const char* purpose;
    } cases[] = {
        {"Rechnung 1", "Instrumentenmiete", "Rechnung 1, Instrumentenmiete"},
        {"Rechnung 1", "", "Rechnung 1"},
        {"Rechnung 1", "  ", "Rechnung 1"},
        {"", "Instrumentenmiete", "Instrumentenmiete"},
        {"", "", ""},
        {" Rechnung 1 ", " Miete ", "Rechnung 1, Miete"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modSepaLists::JoinPurpose(c.first, c.second), c.purpose)
            << c.first << "|" << c.second;
}

// The same rule holds in the file: the remittance text is only the first line.
TEST_P(SepaRules, APurposeWithoutSecondLineHasNoStrayComma) {
    AddDebit({.erstZeile = "Rechnung 1", .zweitZeile = ""});
    Run();
    const auto xml = Files("Austauschdateien");
    ASSERT_EQ(xml.size(), 1u);
    EXPECT_EQ(paylib_test::PainDoc(XmlPath(xml[0])).Str("//p:RmtInf/p:Ustrd"), "Rechnung 1");
}

// ---- what the run tells ---------------------------------------------------------------------

TEST_P(SepaRules, TheSummaryNamesTheRefusedEntriesAndCapsALongList) {
    // Iban is refused by the library, and the 51 unsigned debits are refused before any file: 52
    // in all.
    AddDebit({.name = "Gut"});
    AddDebit({.name = "Iban", .iban = "DE00250501801234567890"});
    for (int i = 0; i < 51; ++i)
        AddDebit({.name = "Ohne" + std::to_string(i), .cents = 1234567, .unterschrift = {}});

    const std::string summary = Run();
    const std::string head =
        "Es wurden 1 Austauschdateien erstellt.\r\n"
        "52 Lastschriften konnten wegen ungültiger Daten nicht erstellt werden.\r\n"
        "Diese Lastschriften verbleiben im unteren Bereich zum Nacharbeiten!\r\n\r\n"
        "Überprüfen Sie bitte alle Begleitzettel auf Vollständigkeit!\r\n\r\n"
        "Abgelehnte Lastschriften (bleiben in der Liste) (52):\r\n"
        "   Anna Ohne0, 12345,67 EUR: Datum der Mandatsunterschrift fehlt\r\n";
    EXPECT_EQ(summary.rfind(head, 0), 0u) << summary;
    // The cap lists 50 entries, and the remaining 52 − 50 = 2 are summed up at the end.
    EXPECT_EQ(Count(summary, "\r\n   Anna "), 50) << summary;
    EXPECT_TRUE(summary.ends_with("\r\n   … und 2 weitere")) << summary;
    // Refused before any file come first; the library's refusal is the 52nd, beyond the cap.
    EXPECT_EQ(summary.find("Anna Iban"), std::string::npos);
}

// Each note gets the rows of its own file; the first one also those refused before any file.
TEST_P(SepaRules, EachNoteGetsTheRefusedAndMovedEntriesOfItsFile) {
    const ScratchFolder logDir("paylib-log");
    const std::string log = (logDir.path() / "calls.txt").string();
    // Each ScopedEnv sets a variable for this test; the log file named here is read below for the
    // note calls.
    ScopedEnv real("KMDTA_REAL_PAYLIB", KMDTA_BINARY_DIR "/libsevdta30.so");
    ScopedEnv faulty("KMDTA_PAYLIB", KMDTA_BINARY_DIR "/tests/sepa/libfaulty_paylib.so");
    ScopedEnv logging("KMDTA_PAYLIB_LOG", log);

    // Refused before any file, so it goes into the first note; 1250 cents are logged as 12.50.
    AddDebit({.name = "Ohne", .cents = 1250, .unterschrift = {}});        // before any file
    AddDebit({.name = "Sonntag", .datum = Date::FromParts(2030, 3, 3)});  // moved, file 1
    AddDebit({.name = "Iban",
              .iban = "DE00250501801234567890",
              .datum = Date::FromParts(2030, 3, 4)});  // refused, file 1
    // Sequence F puts Montag into a second file of its own.
    AddDebit({.name = "Montag", .datum = Date::FromParts(2030, 3, 4), .folge = "F"});  // file 2
    Run();
    ASSERT_EQ(Files("Austauschdateien").size(), 2u);

    // notes[0] gathers the Note lines sent before the first ExportHTML. Each ExportHTML opens the
    // next slot, so two notes give three slots.
    std::vector<std::string> notes(1);
    std::vector<std::string> named;  // the file each note names
    std::ifstream in(log);
    // "NoteFileName=" is 13 characters, so substr(13) is the file name.
    for (std::string line; std::getline(in, line);) {
        if (line == "ExportHTML")
            notes.emplace_back();
        else if (line.rfind("NoteFileName=", 0) == 0)
            named.push_back(line.substr(13));
        else if (line.rfind("Note", 0) == 0)
            notes.back() += line + "\n";
    }
    ASSERT_EQ(notes.size(), 3u);
    // The notes name the exchange files in the same order.
    EXPECT_EQ(named, Files("Austauschdateien"));
    // First note: the refusals from before any file come first, then the library's refusal, then
    // the moved entry.
    EXPECT_EQ(notes[0],
              "NoteRefused=Anna Ohne\t12.50\tDatum der Mandatsunterschrift fehlt\n"
              "NoteRefused=Anna Iban\t10.00\tUngültige IBAN-Kontonummer\n"
              "NoteMoved=Anna Sonntag\t10.00\t03.03.2030\t04.03.2030\n");
    // The second file has nothing refused or moved.
    EXPECT_EQ(notes[1], "");
}

// Runs each test of the suite once per engine in kAllEngines, named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, SepaRules, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
