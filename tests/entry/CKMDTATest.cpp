// The entry object: the common set-up, the instrument check, the rights check of Settings,
// the error handler of every method and the outcome the program turns into its exit status.
#include <gtest/gtest.h>

#include <functional>

#include "common/CAddonError.h"
#include "common/FakeHost.h"
#include "common/Globals.h"
#include "entry/CKMDTA.h"
#include "host/ScriptedUI.h"
#include "hostdb/HostDb.h"
#include "support/ScratchFolder.h"

using namespace kmdta;

namespace {

// The exact text Settings shows when the database was opened without database rights; the tests
// compare it whole, so any change to the wording must be made here as well.
const char* const kRightsMessage =
    "Für diese Funktion muss die Datenbank mit Datenbank-Rechten geöffnet werden!";

// Each test gets a ScriptedUI installed as the user interface and a FakeApplication whose database
// property KMDTA_Name gives the display name "Beitragseinzug" that the message titles below
// expect.
class Entry : public ::testing::Test {
protected:
    void SetUp() override {
        auto s = std::make_unique<host::ScriptedUI>();
        ui = s.get();
        // SetUI hands back the interface it replaces; it is kept so TearDown can put it back,
        // while ui stays a plain pointer into the object the host now owns.
        previous = host::SetUI(std::move(s));
        app.db.props.Set("KMDTA_Name", host::Variant("Beitragseinzug"));
    }
    void TearDown() override {
        host::SetUI(std::move(previous));
        // Set-up binds gApp and gDB to this fixture's app, which is destroyed with the fixture;
        // clearing them keeps the next test from starting with pointers to a dead object.
        gApp = nullptr;
        gDB = nullptr;
    }

    host::ScriptedUI* ui = nullptr;
    std::unique_ptr<host::UserInteraction> previous;
    fake::FakeApplication app;
};

TEST_F(Entry, VersionText) {
    EXPECT_EQ(VersionText(2, 1, 37), "Version 2.1.0.37");
    EXPECT_EQ(VersionText(10, 0, 5), "Version 10.0.0.5");
}

TEST_F(Entry, SetUpBindsHostDatabaseVersionAndName) {
    // Even without rights, Settings runs the common set-up before refusing, so all four globals
    // are bound.
    app.db.rights = false;
    CKMDTA addon;
    addon.Settings(app);
    EXPECT_EQ(gApp, &app);
    EXPECT_EQ(gDB, &app.db);
    EXPECT_EQ(gVersion, VersionText(KMDTA_TEST_MAJOR, KMDTA_TEST_MINOR, KMDTA_TEST_PATCH));
    EXPECT_EQ(gAddonName, "Beitragseinzug");
}

TEST_F(Entry, SettingsWithoutRightsShowsOnlyTheRightsMessage) {
    app.db.rights = false;
    CKMDTA addon;
    addon.Settings(app);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kRightsMessage);
    EXPECT_EQ(ui->messages[0].flags, host::mb::Exclamation);
    EXPECT_EQ(ui->messages[0].title, "Beitragseinzug");
    EXPECT_TRUE(addon.LastCallFailed());
}

TEST_F(Entry, MissingDisplayNameGivesAnEmptyTitleAndNoError) {
    // With no properties at all there is no KMDTA_Name: the name and the title become empty, and
    // the only message is still the rights message.
    app.db.props.items.clear();
    app.db.rights = false;
    CKMDTA addon;
    addon.Settings(app);
    EXPECT_EQ(gAddonName, "");
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].title, "");
    EXPECT_EQ(ui->messages[0].text, kRightsMessage);
}

TEST_F(Entry, OtherInstrumentReturnsEmptyAtOnceWithoutSetUp) {
    CKMDTA addon;
    fake::FakeApplication earlier;
    gApp = &earlier;
    gDB = &earlier.db;
    gAddonName = "vorher";
    gVersion = "Version vorher";
    // Instrument 2 and -1 are both refused before any set-up: the call gives an empty string,
    // counts as failed, shows nothing and leaves the globals that 'earlier' set untouched.
    for (std::int32_t eZahlInst : {2, -1}) {
        SCOPED_TRACE(eZahlInst);
        EXPECT_EQ(addon.CreateSepaLists(app, eZahlInst), "");
        EXPECT_TRUE(addon.LastCallFailed());
    }
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(gApp, &earlier);
    EXPECT_EQ(gDB, &earlier.db);
    EXPECT_EQ(gAddonName, "vorher");
    EXPECT_EQ(gVersion, "Version vorher");
}

// An error in the set-up: one message titled with the method, the worker is not called and
// the method gives its empty result.
TEST_F(Entry, SetUpErrorIsShownUnderTheMethodAndStopsIt) {
    // These stubs fail the test as soon as a worker reads them, so a pass shows the set-up error
    // stopped each method before its worker began.
    struct ListView : host::ListView {
        int Count() const override {
            ADD_FAILURE() << "worker called";
            return 0;
        }
        host::ListItem& Item(int) override { throw std::logic_error("worker called"); }
    } lvw;
    struct Collection : host::Collection {
        int Count() const override {
            ADD_FAILURE() << "worker called";
            return 0;
        }
        host::Variant Item(int) const override { return {}; }
        void Remove(int) override {}
    } col;

    struct Case {
        const char* method;
        // Methods that return nothing count as true, since only the message and LastCallFailed can
        // show that they stopped.
        std::function<bool(CKMDTA&)> call;  // true when the result is the empty one
    };
    const std::vector<Case> cases = {
        {"CreateSepaLists", [&](CKMDTA& a) { return a.CreateSepaLists(app).empty(); }},
        {"RecoverSepaLastEntries", [&](CKMDTA& a) { return !a.RecoverSepaLastEntries(app, 1); }},
        {"SaveDebitEntries",
         [&](CKMDTA& a) {
             a.SaveDebitEntries(app, lvw, col);
             return true;
         }},
        {"CreateLists",
         [&](CKMDTA& a) {
             a.CreateLists(app);
             return true;
         }},
        {"RecoverLastEntries", [&](CKMDTA& a) { return !a.RecoverLastEntries(app); }},
        {"Settings",
         [&](CKMDTA& a) {
             a.Settings(app);
             return true;
         }},
    };
    // The fake host throws this error during set-up; the handler turns err::Storage into
    // "&H80041087" and the sentence about the database file, followed by the error's own
    // description.
    app.fail.error = host::AutomationError(host::err::Storage, "kalData", "Datenbank gesperrt");
    CKMDTA addon;
    // One addon serves all six methods, and the messages are cleared each round, so each call must
    // add exactly one message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        ui->messages.clear();
        EXPECT_TRUE(c.call(addon));
        EXPECT_TRUE(addon.LastCallFailed());
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].title, std::string("Fehler in CKMDTA.") + c.method);
        EXPECT_EQ(ui->messages[0].text,
                  "Fehler &H80041087 in kalData\r\n"
                  "Die Datenbankdatei konnte nicht geschrieben werden.\r\nDatenbank gesperrt");
        EXPECT_EQ(ui->messages[0].flags, host::mb::Exclamation);
    }
}

TEST_F(Entry, ErrorObjectLivesAsLongAsAnyEntryObject) {
    // gErr exists only while at least one entry object lives: null before the first, kept after
    // the second goes, null again after the last.
    ASSERT_EQ(gErr, nullptr);
    {
        auto first = std::make_unique<CKMDTA>();
        ASSERT_NE(gErr, nullptr);
        {
            CKMDTA second;
            EXPECT_NE(gErr, nullptr);
        }
        // Releasing the second object must not leave the first without its error object.
        ASSERT_NE(gErr, nullptr);
        // Settings now reaches the error handler; its one message shows the handler still has a
        // working error object after the inner object was released.
        app.fail.error = host::AutomationError(5, "x", "");
        first->Settings(app);
        EXPECT_EQ(ui->messages.size(), 1u);
    }
    EXPECT_EQ(gErr, nullptr);
}

// The same checks on a database of the embedded host.
class EntryOnHostDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh host database file of its own in the scratch folder.
        hostdb::CreateDatabase(file);
        auto s = std::make_unique<host::ScriptedUI>();
        ui = s.get();
        previous = host::SetUI(std::move(s));
    }
    void TearDown() override {
        host::SetUI(std::move(previous));
        gApp = nullptr;
        gDB = nullptr;
    }
    // Each call opens a new application on the same file, with or without database rights.
    std::unique_ptr<host::Application> Open(bool rights) {
        hostdb::OpenOptions o;
        o.databaseRights = rights;
        return hostdb::OpenApplication(file, o);
    }

    kmdta::test::ScratchFolder dir{"entry"};
    std::string file = dir / "verein.kdb";
    host::ScriptedUI* ui = nullptr;
    std::unique_ptr<host::UserInteraction> previous;
};

TEST_F(EntryOnHostDatabase, DisplayNameAndRightsCheck) {
    // The name is written through a session with rights that ends with this statement, before the
    // session without rights reads it.
    Open(true)->GetDatabase().GetProperties().Add("KMDTA_Name", host::Variant("Lindenau Beiträge"));
    auto app = Open(false);
    CKMDTA addon;
    addon.Settings(*app);
    EXPECT_EQ(gAddonName, "Lindenau Beiträge");
    // The globals are bound to this application's database even though the rights check then
    // refuses.
    EXPECT_EQ(gDB, &app->GetDatabase());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kRightsMessage);
    EXPECT_EQ(ui->messages[0].title, "Lindenau Beiträge");
    EXPECT_TRUE(addon.LastCallFailed());
}

TEST_F(EntryOnHostDatabase, SepaRunOnAnEmptyListEndsWithoutResult) {
    auto app = Open(true);
    CKMDTA addon;
    EXPECT_EQ(addon.CreateSepaLists(*app), "");
    EXPECT_TRUE(addon.LastCallFailed());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "z.Zt. sind keine Daten für den Lastschrifteinzug vorgesehen!");
}

// Without eZahlInst the run is one of direct debits: a list holding only a credit transfer
// gives no entry of this instrument, which ends the run without a message.
TEST_F(EntryOnHostDatabase, SepaRunWithoutInstrumentIsForDirectDebits) {
    auto app = Open(true);
    // One entry with instrument code "G" is written to the list; a run without an instrument is
    // one of direct debits, so this entry is not taken.
    host::TablePtr ls = app->GetDatabase().GetTables().Item("KMDTA_Lastschriften");
    ls->SetRecord(ls->DefaultRecord(0));
    ls->Insert(0);
    ls->GetFields().Item("ZahlungsinstrumenteKz").SetValue(host::Variant("G"));
    ls->Write(0);
    ASSERT_EQ(ls->RecordCount(), 1);
    // The creditor's data is filled in so that the run gets past it and the message checked below
    // is the one about the list.
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"Name", "Sportverein Lindenau"},
             {"Kontoinhaber", "Sportverein Lindenau e.V."},
             {"IBAN", "DE02120300000000202051"},
             {"SWIFTBIC", "BYLADEM1001"},
             {"GlaeubigerID", "DE98ZZZ09999999999"}})
        hostdb::SetCompanyData(*app, key, value);

    CKMDTA addon;
    EXPECT_EQ(addon.CreateSepaLists(*app), "");
    EXPECT_TRUE(addon.LastCallFailed());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text,
              "Die Liste enthält z.Zt. keine Lastschriften. Es wurde keine Datei erstellt.");
    // The entry of the other instrument is still in the list after the run.
    EXPECT_EQ(ls->RecordCount(), 1);
}

}  // namespace
