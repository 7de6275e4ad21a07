// Inkasso5 with its refusals, the DTAUS confirmation list, and the post-run questions of a
// front end without the dialog.
#include "dtaus/CInkasso.h"
#include "dtaus/DtausFixture.h"
#include "dtaus/Nachlauf.h"

namespace kmdta::test {
namespace {

// Refusal shown when the list already holds entries; the cases below compare the whole text, so
// any change to the wording must be made here too.
constexpr const char* kListNotEmpty =
    "Es sind bereits neue Datensätze für den Lastschrifteneinzug vorgesehen\r\n"
    "Die Wiederherstellung der letzten Lastschriften aus der Sicherung\r\n"
    "wird daher nicht durchgeführt.";
constexpr const char* kBackupEmpty =
    "Die Lastschriften-Sicherung ist noch leer.\r\n"
    "Eine Wiederherstellung aus der Sicherung ist daher nicht möglich.";
constexpr const char* kQuestion =
    "Möchten Sie die letzten Lastschriftdaten aus der Sicherung wiederherstellen?";

// Runs every test once for each engine named in kAllEngines (see the instantiation at the end).
class DtausRecover : public DtausFixture {};

// Each case checks that a refusal or a "No" shows exactly one exclamation message and leaves both
// the list and the backup table with the rows they had before.
TEST_P(DtausRecover, RefusalsAndTheAnswer) {
    struct Case {
        const char* name;
        bool listEntry, backupEntry;
        int answer;
        bool result;
        std::string message;
    } cases[] = {
        {"list not empty", true, true, host::answer::Yes, false, kListNotEmpty},
        {"backup empty", false, false, host::answer::Yes, false, kBackupEmpty},
        {"answer no", false, true, host::answer::No, false, kQuestion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting the fixture per case gives each case fresh tables and an empty message log,
        // so rows and messages from the previous case cannot leak into the counts.
        TearDown();
        SetUp();
        // A credit transfer counts like any other record of the list.
        if (c.listEntry) AddEntry({"Liste", "1", "1", "1,00", "", "", "EUR", "", ""});
        if (c.backupEntry)
            AddEntry({"Sik", "1", "1", "1,00", "", "", "EUR", "", ""},
                     "KMDTA_LastschriftenSicherung");
        // Only the question case shows a box that reads this answer; the refusal cases still get
        // one queued so every case has the same setup.
        ui_->QueueAnswer(c.answer);
        CInkasso inkasso;
        EXPECT_EQ(inkasso.Inkasso5(), c.result);
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text, c.message);
        // Only the icon bits are compared because the question also carries the YesNo button flag,
        // as the next test shows.
        EXPECT_EQ(ui_->messages[0].flags & host::mb::IconMask, host::mb::Exclamation);
        EXPECT_EQ(Count("KMDTA_Lastschriften"), c.listEntry ? 1 : 0);
        EXPECT_EQ(Count("KMDTA_LastschriftenSicherung"), c.backupEntry ? 1 : 0);
    }
}

// The ListOnly preset lets Inkasso2 run without asking; the run empties the list, and Inkasso5
// answered Yes must bring the same entries back.
TEST_P(DtausRecover, ARunAndItsRecoveryGiveTheListBack) {
    AddThreeEntries();
    dtaus::SetPresetChoice(dtaus::choice::ListOnly);
    CInkasso().Inkasso2();
    ASSERT_EQ(Count("KMDTA_Lastschriften"), 0);
    // The sent file is kept to compare with the copy that recovery moves aside.
    const std::string sent = Read(EuroFile());
    ui_->messages.clear();

    ui_->QueueAnswer(host::answer::Yes);
    CInkasso inkasso;
    EXPECT_TRUE(inkasso.Inkasso5());
    // Two messages: the YesNo question, then the notice that the entries are back.
    ASSERT_EQ(ui_->messages.size(), 2u);
    EXPECT_EQ(ui_->messages[0].title, "Wiederherstellen der Daten");
    EXPECT_EQ(ui_->messages[0].flags, host::mb::Exclamation | host::mb::YesNo);
    // The restored run's exchange file left the folder a user uploads from, under the name
    // of its backup copy; the message says where it went.
    EXPECT_FALSE(fs::exists(EuroFile()));
    const auto withdrawn = Files("DIRAD_Iradiri/DTAUS/Zurückgezogen");
    ASSERT_EQ(withdrawn.size(), 1u);
    const auto backups = Files("DIRAD_Iradiri/Sicherungen");
    ASSERT_EQ(backups.size(), 1u);
    // The withdrawn file is named like the backup copy minus the trailing "EURO", e.g. a backup
    // "DTAUS0050324_140709.TXTEURO" gives "DTAUS0050324_140709.TXT".
    EXPECT_EQ(withdrawn[0].filename().string() + "EURO", backups[0].filename().string());
    EXPECT_EQ(Read(withdrawn[0].string()), sent);
    const std::string& done = ui_->messages[1].text;
    EXPECT_NE(done.find("stehen wieder in der Liste"), std::string::npos) << done;
    EXPECT_NE(done.find("-> " + withdrawn[0].string()), std::string::npos) << done;
    EXPECT_EQ(ui_->messages[1].flags, host::mb::Information);
    EXPECT_EQ(Count("KMDTA_Lastschriften"), 3);
    EXPECT_EQ(Count("KMDTA_LastschriftenSicherung"), 3);  // the backup is only read
    // The first restored row must carry every field of the first sent entry unchanged, including
    // its source table, so confirmations can still find their records.
    auto ls = Tbl("KMDTA_Lastschriften");
    ls->GoTop();
    auto& f = ls->GetFields();
    EXPECT_EQ(f.Item("ZAHLER").Value().ToText(), "Jürgen Weiß");
    EXPECT_EQ(f.Item("BLZ").Value().ToText(), "50010517");
    EXPECT_EQ(f.Item("KTO_NR").Value().ToText(), "12345678");
    EXPECT_EQ(f.Item("BANK").Value().ToText(), "Bank");
    EXPECT_EQ(f.Item("BETRAG").Value().ToText(), "1234,56");
    EXPECT_EQ(f.Item("HerkunftsTabelle").Value().ToText(), "Rechnungen");

    // A second recovery finds the restored entries in the list.
    ui_->messages.clear();
    // The list now holds three rows, so the list-not-empty refusal comes first even though the
    // backup still has its three rows.
    EXPECT_FALSE(CInkasso().Inkasso5());
    EXPECT_EQ(ui_->messages.at(0).text, kListNotEmpty);
}

// Only properties whose names start with KMDTA_Setting in any letter case and whose tenth field
// (index 9, the expression) is non-empty give a confirmation: the nine-field, empty-expression and
// "KMDTA_Settin" entries are dropped without a message.
TEST_P(DtausRecover, ConfirmationListTakesEverySettingPropertyWithAConfirmation) {
    auto setting = [](const std::vector<std::string>& f) {
        return host::Variant(debitlist::JoinTableSetting(f));
    };
    hostdb::AddTable(*app_, "Dritte", {{"X", "text", ""}});
    auto& props = Tbl("Dritte")->GetProperties();
    props.Add("KMDTA_SETTINGXML", setting({"Dritte", "", "", "", "", "", "", "", "X", "1"}));
    props.Add("kmdta_settings2", setting({"Dritte", "", "", "", "", "", "", "", "Y", "2"}));
    props.Add("KMDTA_SettingKurz", setting({"Dritte", "", "", "", "", "", "", "", "Z"}));
    props.Add("KMDTA_SettingLeer", setting({"Dritte", "", "", "", "", "", "", "", "Z", ""}));
    props.Add("KMDTA_Settin", setting({"Dritte", "", "", "", "", "", "", "", "Z", "3"}));

    CInkasso inkasso;
    inkasso.GetConfirmationTables();
    std::vector<std::string> got;
    // Each confirmation is table, field (index 8 of the setting) and expression (index 9); the
    // fixture's Rechnungen and Mitglieder settings come before the two from Dritte.
    for (const auto& c : inkasso.Confirmations())
        got.push_back(c.sTable + "/" + c.sField + "/" + c.sPrq);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Rechnungen/Bestaetigt/\"DTAUS \" & Rechnungen->Nummer",
                       "Mitglieder/Eingezogen/\"ja\"", "Dritte/X/1", "Dritte/Y/2"}));
    EXPECT_TRUE(ui_->messages.empty());
}

// With no preset and no dialog, a first question decides whether to go on (No cancels, one
// question) and a second chooses between the list alone and note plus list.
TEST_P(DtausRecover, WithoutTheDialogTwoQuestionsGiveTheChoice) {
    dtaus::SetPresetChoice(std::nullopt);
    struct Case {
        std::vector<int> answers;
        int choice;
        size_t questions;
    } cases[] = {
        {{host::answer::No}, dtaus::choice::Cancelled, 1},
        {{host::answer::Yes, host::answer::No}, dtaus::choice::ListOnly, 2},
        {{host::answer::Yes, host::answer::Yes}, dtaus::choice::NoteAndList, 2},
    };
    for (const auto& c : cases) {
        ui_->messages.clear();
        for (int a : c.answers) ui_->QueueAnswer(a);
        EXPECT_EQ(dtaus::AskPostRunChoice("/daten/DTAUS0.TXT"), c.choice);
        ASSERT_EQ(ui_->messages.size(), c.questions);
        // The first question's text must name the exchange file so the user knows which file was
        // written.
        EXPECT_NE(ui_->messages[0].text.find("/daten/DTAUS0.TXT"), std::string::npos);
    }
    // An installed dialog answers instead; one that cannot show itself hands back.
    dtaus::SetPostRunDialog([](const std::string& text) -> std::optional<int> {
        EXPECT_EQ(text, "/daten/DTAUS0.TXT\r\n");
        return dtaus::choice::NoteAndList;
    });
    ui_->messages.clear();
    EXPECT_EQ(dtaus::AskPostRunChoice("/daten/DTAUS0.TXT"), dtaus::choice::NoteAndList);
    EXPECT_TRUE(ui_->messages.empty());
    // An empty optional means the dialog could not show itself, so the message questions run
    // instead and the queued No cancels.
    dtaus::SetPostRunDialog([](const std::string&) { return std::optional<int>(); });
    ui_->QueueAnswer(host::answer::No);
    EXPECT_EQ(dtaus::AskPostRunChoice("x"), dtaus::choice::Cancelled);
    // The dialog is global state; clearing it keeps later tests on the message-box path.
    dtaus::SetPostRunDialog(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, DtausRecover, kAllEngines, EngineName);

}  // namespace
}  // namespace kmdta::test
