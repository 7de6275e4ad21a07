// The settings store: the four stores, the 30-character key, the truth rule, the rights rule
// and the source of errors passed on.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/CConfig.h"
#include "common/FakeHost.h"
#include "common/Globals.h"
#include "common/modTools.h"

using namespace kmdta;
using fake::FakeTable;
using host::AutomationError;
using host::Variant;

namespace {

// Every test binds gDB to the fake database. kBroken is the storage error that tests place in a
// store's fail slot. table is a fake table holding table settings.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { gDB = &db; }
    void TearDown() override { gDB = nullptr; }

    const AutomationError kBroken{host::err::Storage, "host", "Datei gesperrt"};
    fake::FakeDatabase db;
    FakeTable table{"Mitglieder"};
};

// Keys are cut to 30 characters, so kKey30 is the name under which kKey40 is stored and looked up.
const std::string kKey40 = "KMDTA_0123456789012345678901234567890123";  // 40 characters
const std::string kKey30 = kKey40.substr(0, 30);

TEST_F(SettingsStore, DatabaseSettingReadsValueAsTextAndMissingAsEmpty) {
    // Stored in lower case and read in mixed case: names match without regard to case. The number
    // 12.5 reads as "12,5" with a decimal comma.
    db.props.Set("kmdta_name", Variant("Beitragseinzug"));
    db.props.Set("KMDTA_Zahl", Variant(12.5));
    EXPECT_EQ(modTools::ReadDatabaseSetting("KMDTA_Name"), "Beitragseinzug");
    EXPECT_EQ(modTools::ReadDatabaseSetting("KMDTA_Zahl"), "12,5");
    EXPECT_EQ(modTools::ReadDatabaseSetting("KMDTA_Fehlt"), "");
    // An unreadable store reads as missing.
    db.props.fail.error = kBroken;
    EXPECT_EQ(modTools::ReadDatabaseSetting("KMDTA_Name"), "");
}

// Every store cuts the key on write and read alike. The private store is filled directly under
// kKey30 and still found through kKey40.
TEST_F(SettingsStore, LongKeyUsesItsFirst30Characters) {
    modTools::WriteDatabaseSetting(kKey40, "a");
    ASSERT_NE(db.props.Get(kKey30), nullptr);
    EXPECT_EQ(modTools::ReadDatabaseSetting(kKey40), "a");

    modTools::WriteTableSetting(table, kKey40, "b");
    ASSERT_NE(table.props.Get(kKey30), nullptr);
    EXPECT_EQ(modTools::ReadTableSetting(table, kKey40), "b");
    EXPECT_TRUE(modTools::TableSettingExists(table, kKey40));

    modTools::WritePersistVarSetting(kKey40, "c");
    ASSERT_NE(db.parser.vars.Get(kKey30), nullptr);
    EXPECT_EQ(modTools::ReadPersistVarSetting(kKey40), "c");

    db.privateProps.Set(kKey30, Variant("d"));
    EXPECT_EQ(modTools::ReadPrivateSetting(kKey40), "d");
}

// "TRUE" differs from "True" only in case and is not written. The lower-case key finds the same
// property, so the write updates it instead of adding a second one.
TEST_F(SettingsStore, WriteDatabaseSettingIgnoresChangeOfLetterCaseOnly) {
    db.props.Set("KMDTA_OnlyOneFile", Variant("True"));
    modTools::WriteDatabaseSetting("KMDTA_OnlyOneFile", "TRUE");
    EXPECT_EQ(db.props.Get("KMDTA_OnlyOneFile")->Value().ToText(), "True");
    modTools::WriteDatabaseSetting("kmdta_onlyonefile", "False");
    EXPECT_EQ(db.props.Get("KMDTA_OnlyOneFile")->Value().ToText(), "False");
    EXPECT_EQ(db.props.items.size(), 1u);
}

// With db.rights false, writes to database and table properties neither change existing ones nor
// add new ones.
TEST_F(SettingsStore, WritesWithoutDatabaseRightsChangeNothing) {
    db.rights = false;
    db.props.Set("KMDTA_OnlyOneFile", Variant("True"));
    table.props.Set("KMDTA_SettingXML", Variant("alt"));

    modTools::WriteDatabaseSetting("KMDTA_OnlyOneFile", "False");
    modTools::WriteDatabaseSetting("KMDTA_Neu", "x");
    modTools::WriteTableSetting(table, "KMDTA_SettingXml", "neu");
    modTools::WriteTableSetting(table, "KMDTA_Neu", "x");
    // Reading with a default does not create the property either.
    EXPECT_EQ(modTools::ReadTableSetting(table, "KMDTA_Anderes", "vorgabe"), "vorgabe");

    EXPECT_EQ(db.props.Get("KMDTA_OnlyOneFile")->Value().ToText(), "True");
    EXPECT_EQ(db.props.items.size(), 1u);
    EXPECT_EQ(table.props.Get("KMDTA_SettingXML")->Value().ToText(), "alt");
    EXPECT_EQ(table.props.items.size(), 1u);
}

TEST_F(SettingsStore, TableSettingMatchesNameWithoutCaseAndWritesNonEmptyDefault) {
    table.props.Set("KMDTA_SettingXML", Variant("Mitglieder\t..."));
    EXPECT_EQ(modTools::ReadTableSetting(table, "KMDTA_SettingXml"), "Mitglieder\t...");

    // An empty default is returned but not stored. A non-empty default such as "v" is added to the
    // table as a property.
    EXPECT_EQ(modTools::ReadTableSetting(table, "KMDTA_Leer", ""), "");
    EXPECT_EQ(table.props.Get("KMDTA_Leer"), nullptr);

    EXPECT_EQ(modTools::ReadTableSetting(table, "KMDTA_Vorgabe", "v"), "v");
    ASSERT_NE(table.props.Get("KMDTA_Vorgabe"), nullptr);
    EXPECT_EQ(table.props.Get("KMDTA_Vorgabe")->Value().ToText(), "v");

    // The name matches without case and keeps its stored spelling. The count of 2 is SettingXML
    // plus the added Vorgabe.
    modTools::WriteTableSetting(table, "kmdta_settingxml", "neu");
    EXPECT_EQ(table.props.Get("KMDTA_SettingXML")->Value().ToText(), "neu");
    EXPECT_EQ(table.props.items.size(), 2u);

    EXPECT_TRUE(modTools::TableSettingExists(table, "KMDTA_SETTINGXML"));
    EXPECT_FALSE(modTools::TableSettingExists(table, "KMDTA_Fehlt"));
}

TEST_F(SettingsStore, PrivateSettingFirstMatchWins) {
    // Two names that differ only in case: the one added first is returned.
    db.privateProps.Set("kmdta_loglevel", Variant("1"));
    db.privateProps.Set("KMDTA_LogLevel", Variant("Off"));
    EXPECT_EQ(modTools::ReadPrivateSetting("KMDTA_LOGLEVEL"), "1");
    EXPECT_EQ(modTools::ReadPrivateSetting("KMDTA_Fehlt"), "");
}

TEST_F(SettingsStore, PersistVarDefaultIsWrittenWhenMissing) {
    // As with table settings, only a non-empty default is added. Once "37040044" exists, the later
    // default "anders" is ignored.
    EXPECT_EQ(modTools::ReadPersistVarSetting("KMDTA_BLZ", ""), "");
    EXPECT_EQ(db.parser.vars.Get("KMDTA_BLZ"), nullptr);

    EXPECT_EQ(modTools::ReadPersistVarSetting("KMDTA_BLZ", "37040044"), "37040044");
    ASSERT_NE(db.parser.vars.Get("KMDTA_BLZ"), nullptr);
    EXPECT_EQ(db.parser.vars.lastAddTable, "");  // bound to no table
    EXPECT_EQ(modTools::ReadPersistVarSetting("KMDTA_BLZ", "anders"), "37040044");
}

TEST_F(SettingsStore, ProtectedPersistVarNeedsDatabaseRights) {
    // The third argument creates the variable as protected. Writing it needs rights, while
    // unprotected or missing variables are written regardless.
    db.parser.vars.items.push_back(
        std::make_unique<fake::FakePersistVar>("KMDTA_KontoNr", Variant("1"), true));
    db.rights = false;
    modTools::WritePersistVarSetting("KMDTA_KontoNr", "2");
    EXPECT_EQ(db.parser.vars.Get("KMDTA_KontoNr")->Value().ToText(), "1");
    db.rights = true;
    modTools::WritePersistVarSetting("KMDTA_KontoNr", "2");
    EXPECT_EQ(db.parser.vars.Get("KMDTA_KontoNr")->Value().ToText(), "2");
    // An unprotected variable is written without rights, a missing one is added.
    db.rights = false;
    modTools::WritePersistVarSetting("KMDTA_Kontobezeichnung", "Verein");
    EXPECT_EQ(db.parser.vars.Get("KMDTA_Kontobezeichnung")->Value().ToText(), "Verein");
}

// Errors other than "missing" keep number and description and name the operation.
TEST_F(SettingsStore, ErrorsArePassedOnUnderTheOperationsName) {
    // Each case pairs the source name the error must carry, the call to make, and the fail slot
    // that breaks it. The persist variable calls use addFail because "K" is missing and must be
    // added.
    struct Case {
        const char* source;
        std::function<void()> call;
        fake::Failure* store;
    };
    std::vector<Case> cases = {
        {"modTools.WriteDatabaseSetting", [] { modTools::WriteDatabaseSetting("K", "v"); },
         &db.props.fail},
        {"modTools.ReadTableSetting", [this] { modTools::ReadTableSetting(table, "K"); },
         &table.props.fail},
        {"modTools.WriteTableSetting", [this] { modTools::WriteTableSetting(table, "K", "v"); },
         &table.props.fail},
        {"modTools.ReadPrivateSetting", [] { modTools::ReadPrivateSetting("K"); },
         &db.privateProps.fail},
        {"modTools.WritePersistVarSetting", [] { modTools::WritePersistVarSetting("K", "v"); },
         &db.parser.vars.addFail},
        {"modTools.ReadPersistVarSetting", [] { modTools::ReadPersistVarSetting("K", "v"); },
         &db.parser.vars.addFail},
        {"CConfig.ReadDatabaseSetting", [] { CConfig().ReadDatabaseSetting("K", ""); },
         &db.props.fail},
        {"CConfig.ReadTableSetting", [this] { CConfig().ReadTableSetting(table, "K", ""); },
         &table.props.fail},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.source);
        // Injecting kBroken must give an error that keeps its number and description but names the
        // operation as its source.
        c.store->error = kBroken;
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::Storage);
            EXPECT_EQ(e.source(), c.source);
            EXPECT_EQ(e.description(), "Datei gesperrt");
        }
        // The reset is required because several cases share a slot, such as db.props.fail for
        // WriteDatabaseSetting and CConfig.ReadDatabaseSetting.
        c.store->error.reset();
    }
}

TEST_F(SettingsStore, NoDatabaseBoundIsAnErrorNotACrash) {
    // With no database bound, the read throws error 91 under its own source instead of following a
    // null pointer.
    gDB = nullptr;
    try {
        modTools::ReadDatabaseSetting("KMDTA_Name");
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 91);
        EXPECT_EQ(e.source(), "modTools.ReadDatabaseSetting");
    }
}

TEST_F(SettingsStore, ConfigReadsDefaultsAndNeverWrites) {
    db.props.Set("KMSEPA_DataFolder", Variant(".\\Bankdaten"));
    CConfig config;
    fake::FakeDatabase other;
    // gDB is moved after construction, and the reads still come from db, so CConfig reads the
    // database it had when made.
    gDB = &other;  // CConfig keeps the database it was made with
    EXPECT_EQ(config.ReadDatabaseSetting("KMSEPA_DataFolder", ""), ".\\Bankdaten");
    EXPECT_EQ(config.ReadDatabaseSetting("KMDTA_Fehlt", "vorgabe"), "vorgabe");
    EXPECT_EQ(config.ReadTableSetting(table, "KMDTA_Fehlt", "vorgabe"), "vorgabe");
    // Defaults are returned without being written, unlike modTools::ReadTableSetting with a
    // non-empty default.
    EXPECT_EQ(db.props.items.size(), 1u);
    EXPECT_TRUE(table.props.items.empty());
}

TEST(TruthRule, BooleanParseAndCBoolean) {
    struct Case {
        Variant value;
        bool expected;
    };
    // Words count as true only when whole: "W", "WAHR", "t" and "true" do, but "wahrlich" does
    // not. Text with a leading -1, as in " -1", "- 1", "-1abc" and "-1,5", is true. "1", "abc-1"
    // and the number -0.5 are false, as are empty and Null.
    const Case cases[] = {
        {Variant("WAHR"), true},   {Variant("t"), true},           {Variant(-1), true},
        {Variant("true"), true},   {Variant("W"), true},           {Variant(true), true},
        {Variant(" -1"), true},    {Variant("-1abc"), true},       {Variant("-1.0"), true},
        {Variant(-1.0), true},     {Variant("- 1"), true},         {Variant("1"), false},
        {Variant("yes"), false},   {Variant("ja"), false},         {Variant(""), false},
        {Variant(), false},        {Variant(host::Null{}), false}, {Variant(false), false},
        {Variant("-1,5"), true},   {Variant(-0.5), false},         {Variant("wahrlich"), false},
        {Variant("abc-1"), false},
    };
    fake::FakeDatabase db;
    // CConfig is made only after gDB is bound. With no fixture here, gDB is cleared again at the
    // end.
    gDB = &db;
    CConfig config;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.ToText());
        // GetCheckboxValue gives 1 or 0 and CBoolean gives a bool, and the two must agree on every
        // case.
        EXPECT_EQ(modTools::GetCheckboxValue(c.value), c.expected ? 1 : 0);
        EXPECT_EQ(config.CBoolean(c.value), c.expected);
    }
    gDB = nullptr;
}

}  // namespace
