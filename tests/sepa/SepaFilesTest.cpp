// What the files of a run leave behind for the next one: the backup of the last run is
// replaced only by a run that transmits something; no file of an earlier run is written
// over, and a note always names its own file; a restored run's exchange files leave the
// folder a user uploads from; nothing planted in an output folder is written through.
// The fixture's clock stands still, so every run starts in the same second.
#include <filesystem>
#include <fstream>

#include "SepaFixture.h"
#include "support/Environment.h"

namespace kmdta::test {
namespace {

namespace fs = std::filesystem;
using host::Date;

const std::string kFirst = "Lastschriften vom 2024-03-05_14-07-09 zum 2030-03-01_Erst";

class SepaFiles : public SepaFixture {
protected:
    fs::path Folder(const std::string& name) { return dir_ / "AddOns" / "KMDTA" / name; }
    std::vector<std::string> BackupPayers() {
        std::vector<std::string> out;
        for (auto& r : Rows("KMDTA_LastschriftenSicherung"))
            if (r.at("ZahlungsinstrumenteKz") == "L") out.push_back(r.at("ZAHLER"));
        std::sort(out.begin(), out.end());
        return out;
    }
    bool MessageContains(const std::string& what) {
        for (const auto& m : Messages())
            if (m.find(what) != std::string::npos) return true;
        return false;
    }
    void UsePlantingLibrary() {
        real_.emplace("KMDTA_REAL_PAYLIB", KMDTA_BINARY_DIR "/libsevdta30.so");
        faulty_.emplace("KMDTA_PAYLIB", KMDTA_BINARY_DIR "/tests/sepa/libfaulty_paylib.so");
    }
    std::optional<ScopedEnv> real_, faulty_;
};

TEST_P(SepaFiles, TheBackupIsReplacedOnlyByARunThatTransmits) {
    struct Case {
        const char* what;
        Debit next;         // the entry of the second run
        const char* fault;  // of the payment library, or ""
        bool transmits;
    };
    const Case cases[] = {
        {"nothing of its instrument to send", {.name = "Ueberweisung", .kz = "G"}, "", false},
        {"every entry refused", {.name = "Falsch", .iban = "DE00123"}, "", false},
        {"the run fails", {.name = "Bernd"}, "FileEnd", false},
        {"a run that sends", {.name = "Bernd"}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AddDebit({.name = "Anna"});
        ASSERT_NE(Run(), "");
        ASSERT_EQ(BackupPayers(), std::vector<std::string>{"Anna Anna"});

        AddDebit(c.next);
        std::optional<ScopedEnv> fault;
        if (*c.fault) {
            UsePlantingLibrary();
            fault.emplace("KMDTA_PAYLIB_FAULT", c.fault);
        }
        Run();
        fault.reset();
        real_.reset();
        faulty_.reset();
        EXPECT_EQ(BackupPayers(),
                  std::vector<std::string>{c.transmits ? "Anna Bernd" : "Anna Anna"});
        if (c.transmits) continue;
        // The way back to the last run is still open once the list is free of debits.
        auto ls = Table("KMDTA_Lastschriften");
        auto prq =
            Db().GetParser().CreateRequest("KMDTA_Lastschriften->ZahlungsinstrumenteKz = \"L\"");
        ls->DeleteRecords(*prq, 0);
        ui_->QueueAnswer(host::answer::Yes);
        EXPECT_TRUE(Recover());
        bool restored = false;
        for (auto& r : Rows("KMDTA_Lastschriften")) restored |= r.at("ZAHLER") == "Anna Anna";
        EXPECT_TRUE(restored);
    }
}

TEST_P(SepaFiles, ALaterRunInTheSameSecondWritesOverNoFileAndEachNoteNamesItsFile) {
    struct Case {
        const char* what;
        bool firstUploaded;  // the first run's exchange file moved away before the second run
    };
    for (const Case c : {Case{"second run in the same second", false},
                         Case{"after the first run's file was uploaded and moved", true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AddDebit({.name = "Anna"});
        ASSERT_NE(Run(), "");
        const std::string firstBackup = Read(Folder("Sicherungen") / (kFirst + ".xml"));
        const std::string firstNote = Read(Folder("Begleitzettel") / (kFirst + ".htm"));
        ASSERT_NE(firstBackup.find("Anna Anna"), std::string::npos);
        if (c.firstUploaded)
            fs::rename(Folder("Austauschdateien") / (kFirst + ".xml"), dir_ / "hochgeladen.xml");

        AddDebit({.name = "Bernd"});
        ASSERT_NE(Run(), "");
        const std::string second = kFirst + " (2)";
        EXPECT_EQ(Files("Sicherungen"),
                  (std::vector<std::string>{kFirst + " (2).xml", kFirst + ".xml"}));
        EXPECT_EQ(Files("Begleitzettel"),
                  (std::vector<std::string>{kFirst + " (2).htm", kFirst + ".htm"}));
        EXPECT_TRUE(fs::exists(Folder("Austauschdateien") / (second + ".xml")));
        EXPECT_EQ(Read(Folder("Sicherungen") / (kFirst + ".xml")), firstBackup);
        EXPECT_EQ(Read(Folder("Begleitzettel") / (kFirst + ".htm")), firstNote);
        EXPECT_NE(Read(Folder("Sicherungen") / (second + ".xml")).find("Anna Bernd"),
                  std::string::npos);
        // Each note names its own exchange file.
        EXPECT_NE(firstNote.find(kFirst + ".xml<"), std::string::npos) << firstNote;
        const std::string secondNote = Read(Folder("Begleitzettel") / (second + ".htm"));
        EXPECT_NE(secondNote.find(second + ".xml<"), std::string::npos) << secondNote;
    }
}

TEST_P(SepaFiles, ARestoredRunsFilesLeaveTheExchangeFolder) {
    AddDebit({.name = "Anna"});
    AddDebit({.name = "Bernd", .folge = "F"});
    ASSERT_NE(Run(), "");
    const auto sent = Files("Austauschdateien");
    ASSERT_EQ(sent.size(), 2u);

    ui_->messages.clear();
    ui_->QueueAnswer(host::answer::Yes);
    ASSERT_TRUE(Recover());
    EXPECT_EQ(Files("Austauschdateien"), std::vector<std::string>{});
    EXPECT_EQ(Files("Zurückgezogen"), sent);
    const std::string done = Messages().back();
    EXPECT_NE(done.find("Die Lastschriften des letzten Laufs stehen wieder in der Liste."),
              std::string::npos);
    for (const auto& name : sent)
        EXPECT_NE(done.find((Folder("Zurückgezogen") / name).string()), std::string::npos) << done;

    // Only the next run's files can be uploaded, and they hold each entry once.
    ASSERT_NE(Run(), "");
    const auto again = Files("Austauschdateien");
    ASSERT_EQ(again.size(), 2u);
    int payments = 0;
    for (const auto& name : again) payments += Count(Xml(name), "<DrctDbtTxInf>");
    EXPECT_EQ(payments, 2);

    // A file no longer there (uploaded and moved) is named as such: the bank may have it.
    fs::rename(Folder("Austauschdateien") / again[0], dir_ / "hochgeladen.xml");
    ui_->messages.clear();
    ui_->QueueAnswer(host::answer::Yes);
    ASSERT_TRUE(Recover());
    const std::string told = Messages().back();
    EXPECT_NE(told.find("Nicht mehr im Ordner"), std::string::npos) << told;
    EXPECT_NE(told.find(again[0]), std::string::npos) << told;
    EXPECT_EQ(Files("Austauschdateien"), std::vector<std::string>{});
}

TEST_P(SepaFiles, ALinkPlantedDuringARunIsNeverWrittenThrough) {
    struct Case {
        const char* what;
        const char* when;  // the library call around which the links appear
        std::string at;    // "|" between paths, "<folder>/." for its hidden files
        bool sent;         // the entry went out regardless
        const char* told;  // else the user is told this
    };
    // Paths below the database folder.
    const std::string exchange = "AddOns/KMDTA/Austauschdateien";
    const Case cases[] = {
        {"every temporary file of the exchange folder, while the file is written", "FileEnd",
         exchange + "/.", false, "Die SEPA-Datei konnte nicht geschrieben werden"},
        {"the final exchange name", "FileEnd", exchange + "/" + kFirst + ".xml", false,
         "symbolische Verknüpfung"},
        {"the note's temporary file, once written", "ExportHTML+", "AddOns/KMDTA/Begleitzettel/.",
         false, "symbolische Verknüpfung"},
        {"the backup copy's temporary file", "ExportHTML", "AddOns/KMDTA/Sicherungen/.", false,
         "symbolische Verknüpfung"},
        {"the final backup name, before the run", "", "AddOns/KMDTA/Sicherungen/" + kFirst + ".xml",
         true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::string outside = (dir_ / "kostbar.txt").string();
        std::ofstream(outside) << "unberührt";
        const auto permissions = fs::status(outside).permissions();
        const std::string plantAt = (dir_ / c.at).string();
        const DebitIds ids = AddDebit({.name = "Anna"});
        UsePlantingLibrary();
        ScopedEnv target("KMDTA_PAYLIB_PLANT_TARGET", outside);
        ScopedEnv at("KMDTA_PAYLIB_PLANT_AT", plantAt);
        ScopedEnv when("KMDTA_PAYLIB_PLANT", c.when);
        if (!*c.when) {
            fs::create_directories(fs::path(plantAt).parent_path());
            fs::create_symlink(outside, plantAt);
        }
        const std::string summary = Run();
        EXPECT_EQ(Read(outside), "unberührt");
        EXPECT_EQ(fs::status(outside).permissions(), permissions);
        if (c.sent) {
            EXPECT_NE(summary, "");
            EXPECT_EQ(RowOf("KMDTA_Lastschriften", ids.entry), Row{});
            continue;
        }
        EXPECT_EQ(summary, "");
        EXPECT_TRUE(MessageContains(c.told)) << ::testing::PrintToString(Messages());
        EXPECT_EQ(RowOf("KMDTA_Lastschriften", ids.entry).at("BLZ"), "");
        EXPECT_TRUE(Rows("KMDTA_LastschriftenArchiv").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, SepaFiles, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
