// The SEPA run on real database files: groups and files, refused records, the summary, the
// other instrument, foreign addresses and the ways a run ends early.
#include <filesystem>

#include "SepaFixture.h"

namespace kmdta::test {
namespace {

using host::Date;

const Date k0103 = Date::FromParts(2030, 3, 1);
const Date k0503 = Date::FromParts(2030, 3, 5);

class SepaRun : public SepaFixture {};

TEST_P(SepaRun, GroupsGiveOneFilePerRunOfDateAndSequenceOrOneEtcFile) {
    struct Case {
        const char* onlyOneFile;
        std::vector<std::string> suffixes;  // of the exchange files, in name order
        int groupsPerFile;
    };
    const Case cases[] = {
        {"False", {"2030-03-01_Erst.xml", "2030-03-01_Folge.xml", "2030-03-05_Erst.xml"}, 1},
        {"True", {"2030-03-01_etc.xml"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onlyOneFile);
        TearDown();
        SetUp();
        SetDbProperty("KMDTA_OnlyOneFile", c.onlyOneFile);
        AddDebit({.datum = k0103, .folge = "E"});
        AddDebit({.datum = k0103, .folge = "e"});
        AddDebit({.datum = k0103, .folge = "F"});
        AddDebit({.datum = k0503, .folge = "E"});

        const std::string summary = Run();
        EXPECT_EQ(summary, "Es wurden " + std::to_string(c.suffixes.size()) +
                               " Austauschdateien erstellt.\r\n\r\n"
                               "Überprüfen Sie bitte alle Begleitzettel auf Vollständigkeit!");
        const auto xml = Files("Austauschdateien");
        ASSERT_EQ(xml.size(), c.suffixes.size());
        for (size_t i = 0; i < xml.size(); ++i) {
            EXPECT_EQ(xml[i].rfind("Lastschriften vom ", 0), 0u) << xml[i];
            EXPECT_TRUE(xml[i].ends_with(" zum " + c.suffixes[i])) << xml[i];
            EXPECT_EQ(Count(Xml(xml[i]), "<PmtInf>"), c.groupsPerFile) << xml[i];
            const std::string htm = xml[i].substr(0, xml[i].size() - 4) + ".htm";
            // The note names the file that goes to the bank.
            const std::string note = Read(dir_ / "AddOns/KMDTA/Begleitzettel" / htm);
            EXPECT_NE(note.find("<th>Datei</th><td>" + xml[i] + "</td>"), std::string::npos) << htm;
            EXPECT_EQ(note.find("kmdta-part"), std::string::npos) << htm;
        }
        EXPECT_EQ(Files("Sicherungen"), xml);
        EXPECT_TRUE(Rows("KMDTA_Lastschriften").empty());
        EXPECT_TRUE(ui_->messages.empty());
    }
}

TEST_P(SepaRun, DatesThatDifferInTheTimeOfDayGiveTwoFilesThatDoNotOverwriteEachOther) {
    AddDebit({.datum = Date::FromParts(2030, 3, 1, 8)});
    AddDebit({.datum = Date::FromParts(2030, 3, 1, 9)});
    EXPECT_EQ(Run().rfind("Es wurden 2 Austauschdateien erstellt.", 0), 0u);
    const auto xml = Files("Austauschdateien");
    ASSERT_EQ(xml.size(), 2u);
    EXPECT_EQ(Files("Sicherungen"), xml);
    EXPECT_EQ(Files("Begleitzettel").size(), 2u);
}

TEST_P(SepaRun, RefusedRecordsStayWithTheirReasonAndAnAllRefusedFileIsListedAsEmpty) {
    struct Case {
        Debit debit;
        const char* bank;
    };
    const Case cases[] = {
        {{.iban = "DE00250501801234567890"}, "Ungültige IBAN-Kontonummer"},
        {{.bic = "SPKH"}, "Ungültige BIC"},
        {{.cents = 0}, "Ungültiger Betrag"},
        {{.mandat = ""}, "Ungültige Mandats-ID"},
        // The library's words follow its code's text.
        {{.bic = "COBADEFFXXX"},
         "Ungültige BIC: für die Bankleitzahl 25050180 ist SPKHDE2HXXX hinterlegt"},
        {{.iban = "AE070331234567890123456", .bic = "", .land = "AE", .ort = "Dubai"},
         "IBAN außerhalb des SEPA-Raums: AE gehört nicht dazu"},
        {{.iban = "CH9300762011623852957", .bic = "", .land = "CH", .ort = "Zürich"},
         "BIC fehlt (außerhalb des EWR Pflicht): Konto in CH"},
    };
    std::vector<std::string> entries;
    for (auto c : cases) {
        c.debit.datum = k0503;  // one group that the library refuses entirely
        entries.push_back(AddDebit(c.debit).entry);
    }
    AddDebit({.datum = k0103});             // one accepted entry in its own file
    AddDebit({.datum = k0103, .kz = "G"});  // the other instrument

    const std::string summary = Run();
    // The all-refused file is named in the summary, but no file a bank would refuse is
    // left anywhere: neither the file nor its note nor its backup copy.
    const auto xml = Files("Austauschdateien");
    ASSERT_EQ(xml.size(), 1u);
    EXPECT_EQ(Files("Begleitzettel").size(), 1u);
    EXPECT_EQ(Files("Sicherungen"), xml);
    std::string empty = xml[0];
    empty.replace(empty.find("zum 2030-03-01"), 14, "zum 2030-03-05");
    EXPECT_EQ(
        summary,
        "Es wurden 1 Austauschdateien erstellt.\r\n"
        "Die folgende(n) Datei(en) enthalten KEINE Daten:\r\n   " +
            empty +
            "\r\n\r\n7 Lastschriften konnten wegen ungültiger Daten nicht erstellt "
            "werden.\r\nDiese Lastschriften verbleiben im unteren Bereich zum "
            "Nacharbeiten!\r\n\r\nÜberprüfen Sie bitte alle Begleitzettel auf "
            "Vollständigkeit!\r\n\r\n"
            "Abgelehnte Lastschriften (bleiben in der Liste) (7):" +
            [&] {
                // One line per refused entry: payer, amount, the reason in BANK.
                std::string lines;
                for (const auto& c : cases)
                    lines += std::string("\r\n   Anna Becker, ") +
                             (c.debit.cents == 0 ? "0,00" : "10,00") + " EUR: " + c.bank;
                return lines;
            }());
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto row = RowOf("KMDTA_Lastschriften", entries[i]);
        EXPECT_EQ(row.at("BANK"), cases[i].bank);
        EXPECT_EQ(row.at("BLZ"), "");
    }
    // Seven refused, one of the other instrument untouched.
    const auto left = Rows("KMDTA_Lastschriften");
    ASSERT_EQ(left.size(), 8u);
    EXPECT_EQ(left.back().at("ZahlungsinstrumenteKz"), "G");
    EXPECT_EQ(left.back().at("BANK"), "");
}

TEST_P(SepaRun, CreditTransfersCountOnlyTheirOwnEntriesAndLeaveDebitsAlone) {
    AddDebit({.kz = "L"});
    AddDebit({.kz = "G"});
    AddDebit({.iban = "DE00250501801234567890", .kz = "G"});
    const std::string summary = Run(1);
    EXPECT_NE(summary.find("\r\n1 Überweisungen konnten wegen ungültiger Daten nicht erstellt "
                           "werden.\r\nDiese Überweisungen verbleiben"),
              std::string::npos)
        << summary;
    const auto xml = Files("Austauschdateien");
    ASSERT_EQ(xml.size(), 1u);
    EXPECT_EQ(xml[0].rfind("Überweisungen vom ", 0), 0u);
    EXPECT_NE(Xml(xml[0]).find("pain.001"), std::string::npos);
    EXPECT_EQ(Rows("KMDTA_Lastschriften").size(), 2u);
}

TEST_P(SepaRun, EmptyListAndListOfTheOtherInstrument) {
    EXPECT_EQ(Run(1), "");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              "z.Zt. sind keine Daten für den Lastschrifteinzug vorgesehen!");
    EXPECT_EQ(ui_->messages[0].flags, host::mb::OKOnly);
    EXPECT_EQ(ui_->messages[0].title, "Kalmora Zahlungsverkehr");

    // A list with entries of the other instrument only: the run says so instead of
    // ending in silence.
    ui_->messages.clear();
    AddDebit({.kz = "G"});
    EXPECT_EQ(Run(0), "");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              "Die Liste enthält z.Zt. keine Lastschriften. Es wurde keine Datei erstellt.");
    EXPECT_TRUE(Files("Austauschdateien").empty());
}

TEST_P(SepaRun, ForeignAddressesCarryTheirPostalAddress) {
    AddDebit({.vorname = "Franz",
              .name = "Gruber",
              .iban = "AT611904300234573201",
              .bic = "BKAUATWWXXX",
              .land = "AT",
              .strasse = "Mariahilfer Straße 120, Stiege 2, Tür 14, Hinterhaus",
              .plz = "1070",
              .ort = "Wien"});
    AddDebit({.land = "de"});
    Run();
    const auto xml = Files("Austauschdateien");
    ASSERT_EQ(xml.size(), 1u);
    const std::string text = Xml(xml[0]);
    EXPECT_EQ(Count(text, "<PstlAdr>"), 1);
    EXPECT_NE(text.find("<Ctry>AT</Ctry>"), std::string::npos);
    // Street cut to 35 characters.
    EXPECT_NE(text.find("<StrtNm>Mariahilfer Strasse 120, Stiege 2, T</StrtNm>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("<PstCd>1070</PstCd>"), std::string::npos);
    EXPECT_NE(text.find("<TwnNm>Wien</TwnNm>"), std::string::npos);
}

// The database property KMSEPA_Format tells the library which message formats to write; a
// word the library does not know stops the run before any file is begun.
TEST_P(SepaRun, FormatPropertyChoosesTheMessageFormat) {
    struct Case {
        const char* setting;  // nullptr: no property
        std::int32_t instrument;
        const char* format;  // of the file written; nullptr: none
    };
    const Case cases[] = {
        {nullptr, 0, "pain.008.001.08"},           {nullptr, 1, "pain.001.001.09"},
        {"legacy", 0, "pain.008.001.02"},          {"legacy", 1, "pain.001.001.03"},
        {"pain.008.001.02", 0, "pain.008.001.02"}, {"pain.008.001.99", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "(none)") + " " +
                     std::to_string(c.instrument));
        TearDown();
        SetUp();
        if (c.setting) SetDbProperty("KMSEPA_Format", c.setting);
        AddDebit({.kz = c.instrument == 0 ? "L" : "G"});
        const std::string summary = Run(c.instrument);
        const auto xml = Files("Austauschdateien");
        if (!c.format) {
            EXPECT_EQ(summary, "");
            EXPECT_EQ(Messages(),
                      std::vector<std::string>{"sevDTA konnte nicht initialisiert werden"});
            EXPECT_TRUE(xml.empty());
            EXPECT_EQ(Rows("KMDTA_Lastschriften").at(0).at("BLZ"), "");
            continue;
        }
        ASSERT_EQ(xml.size(), 1u) << summary;
        EXPECT_NE(Xml(xml[0]).find(std::string("xmlns=\"urn:iso:std:iso:20022:tech:xsd:") +
                                   c.format + "\""),
                  std::string::npos)
            << Xml(xml[0]).substr(0, 300);
    }
}

TEST_P(SepaRun, BankDataFolderIsResolvedBelowTheDatabaseFolderWithEitherSeparator) {
    for (const char* folder : {".\\Bankdaten", "./Bankdaten/", ".\\Fehlt"}) {
        SCOPED_TRACE(folder);
        TearDown();
        SetUp();
        SetDbProperty("KMSEPA_DataFolder", folder);
        AddDebit({});
        const std::string summary = Run();
        if (std::string(folder) == ".\\Fehlt") {
            EXPECT_EQ(summary, "");
            ASSERT_EQ(ui_->messages.size(), 1u);
            EXPECT_EQ(ui_->messages[0].text,
                      "Der Ordner mit den DAT-Dateien für die IBAN-Berechnung\r\n" +
                          (dir_ / "Fehlt").string() + "\r\n wurde nicht gefunden!");
            EXPECT_EQ(ui_->messages[0].flags, host::mb::Critical);
        } else {
            EXPECT_EQ(Files("Austauschdateien").size(), 1u);
        }
    }
}

// A later file that cannot be started ends the run; the finished file's entries leave the
// list as after a normal end, so that no later run sends them again.
TEST_P(SepaRun, EarlyEndAfterAFinishedFileRemovesItsEntries) {
    const auto first = AddDebit({.datum = k0103});
    const auto second = AddDebit({.datum = k0503});
    ui_->onDoEvents = [&] { std::filesystem::remove(dir_ / "Bankdaten" / "BIC.DAT"); };

    EXPECT_EQ(Run(), "");
    ASSERT_EQ(ui_->messages.size(), 2u);
    EXPECT_EQ(ui_->messages[0].text, "Die für die IBAN-Berechnung benötigte Datei\r\n" +
                                         (dir_ / "Bankdaten" / "BIC.DAT").string() +
                                         "\r\n wurde nicht gefunden!");
    // What was done before the early end is told as well.
    EXPECT_EQ(ui_->messages[1].text.rfind("Der Lauf wurde vorzeitig beendet.\r\n\r\nEs wurden "
                                          "1 Austauschdateien erstellt.",
                                          0),
              0u);
    EXPECT_EQ(Files("Austauschdateien").size(), 1u);
    const auto left = Rows("KMDTA_Lastschriften");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].at("Oid"), second.entry);
    EXPECT_EQ(left[0].at("BLZ"), "");
    EXPECT_EQ(Rows("KMDTA_LastschriftenArchiv").size(), 1u);
    (void)first;
}

// A group that cannot be opened discards the file written so far; what its entries did is
// undone, so they wait in the list as before.
TEST_P(SepaRun, GroupThatCannotBeOpenedLeavesTheEntriesOfItsFileInTheList) {
    SetDbProperty("KMDTA_OnlyOneFile", "True");
    AddDebit({.datum = k0103, .folge = "E"});
    AddDebit({.datum = k0503, .folge = "x"});
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              "Die Gruppe der Lastschriften zum 05.03.2030 konnte nicht angelegt werden:\r\n"
              "Die Lastschriftfolge \"x\" ist keine von E (erste), F (folgende), O (einmalige) "
              "und L (letzte Lastschrift).\r\n\r\n"
              "Es wurde keine Datei dafür erstellt.");
    EXPECT_TRUE(Files("Austauschdateien").empty());
    const auto left = Rows("KMDTA_Lastschriften");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].at("BLZ"), "");
    EXPECT_TRUE(Rows("KMDTA_LastschriftenArchiv").empty());
    EXPECT_TRUE(Rows("KMDTA_LastschriftenSicherung").empty());
    EXPECT_EQ(Rows("Rechnungen")[0].at("Lastschrift"), "");
}

// The creditor's own identifiers are checked before the run touches anything: the backup
// of the last run stays, and no file is begun.
TEST_P(SepaRun, InvalidCreditorDataStopTheRunBeforeAnything) {
    struct Case {
        const char* key;
        const char* value;
        const char* field;
        const char* otherKey = nullptr;  // a second company value, set before the first
        const char* otherValue = nullptr;
    } cases[] = {
        {"IBAN", "DE02120300000000202052", "IBAN (AbsenderIBAN)"},
        {"SWIFTBIC", "BYLA", "BIC (AbsenderSWIFTBIC)"},
        {"GlaeubigerID", "DE99ZZZ09999999999", "Gläubiger-ID (AbsenderGlaeubigerID)"},
        {"GlaeubigerID", "DE18ZZZ0999999999", "Gläubiger-ID (AbsenderGlaeubigerID)"},
        {"IBAN", "AE070331234567890123456", "IBAN (AbsenderIBAN)"},
        {"IBAN", "DE1704416121634299141L", "IBAN (AbsenderIBAN)"},
        {"IBAN", "CH9300762011623852957", "BIC (AbsenderSWIFTBIC)", "SWIFTBIC", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        TearDown();
        SetUp();
        AddDebit({});
        Insert(*Table("KMDTA_LastschriftenSicherung"),
               {{"ZAHLER", host::Variant("vom letzten Lauf")},
                {"ZahlungsinstrumenteKz", host::Variant("L")}});
        if (c.otherKey) hostdb::SetCompanyData(*app_, c.otherKey, c.otherValue);
        hostdb::SetCompanyData(*app_, c.key, c.value);
        EXPECT_EQ(Run(), "");
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text.rfind(
                      "Die eigenen Bankdaten sind ungültig: " + std::string(c.field), 0),
                  0u)
            << ui_->messages[0].text;
        EXPECT_EQ(Rows("KMDTA_LastschriftenSicherung").size(), 1u);
        EXPECT_EQ(Rows("KMDTA_Lastschriften").at(0).at("BLZ"), "");
        EXPECT_TRUE(Files("Austauschdateien").empty());
    }
    // A credit transfer carries no creditor identifier, so it does not need a valid one.
    TearDown();
    SetUp();
    AddDebit({.kz = "G"});
    hostdb::SetCompanyData(*app_, "GlaeubigerID", "");
    EXPECT_NE(Run(1), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, SepaRun, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
