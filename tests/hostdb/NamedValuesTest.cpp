// Database, table and private properties, persistent variables, rights.
#include <unistd.h>

#include <filesystem>

#include "host/AutomationError.h"
#include "hostdb/HostFixture.h"

namespace hostdb::test {
namespace {

using host::Variant;

// The fixture adds nothing, so each test starts on a newly created database opened with database
// rights, once per engine.
class NamedValuesTest : public HostFixture {};

TEST_P(NamedValuesTest, PropertiesOfEveryScopeMatchIgnoringCaseAndSurviveReopening) {
    // Exactly at the limit: the next test shows that 31 characters are refused, so this name
    // checks that 30 still pass.
    const std::string name30 = "KMDTA_abcdefghijklmnopqrstuvwx";  // 30 characters
    ASSERT_EQ(name30.size(), 30u);
    Db().GetProperties().Add("KMDTA_Name", "Lastschrift");
    Db().GetProperties().Add(name30, "dreißig");
    Table("KMDTA_Lastschriften")->GetProperties().Add("KMDTA_SettingXML", "a\tb");
    Db().GetPrivateProperties().Add("KMDTA_LogLevel", "On");
    // Reopening without rights shows the values were stored in the database and can be read back
    // without rights.
    Reopen(false);

    auto& props = Db().GetProperties();
    // Two, not four: the table property and the private property added above are not counted among
    // the database properties.
    EXPECT_EQ(props.Count(), 2);
    EXPECT_EQ(props.Item("kmdta_name").Value(), Variant("Lastschrift"));
    // A lookup ignores case, but Name() returns the spelling used in Add, and index 0 is the first
    // property added.
    EXPECT_EQ(props.Item(0).Name(), "KMDTA_Name");
    EXPECT_EQ(props.Item(name30).Value(), Variant("dreißig"));
    auto list = Table("KMDTA_Lastschriften");
    EXPECT_TRUE(list->HasProperties());
    // The case differs from the spelling used in Add, and a table property belongs only to its own
    // table, so the archive table lacks it.
    EXPECT_TRUE(list->GetProperties().Exists("KMDTA_SettingXml"));
    EXPECT_FALSE(Table("KMDTA_LastschriftenArchiv")->GetProperties().Exists("KMDTA_SettingXml"));
    EXPECT_EQ(Db().GetPrivateProperties().Item("kmdta_loglevel").Value(), Variant("On"));
    EXPECT_FALSE(props.Exists("KMDTA_LogLevel"));  // private is its own store
}

TEST_P(NamedValuesTest, NamesLongerThanThirtyCharactersAreRefused) {
    const std::string name31(31, 'K');
    try {
        Db().GetProperties().Add(name31, "x");
        ADD_FAILURE();
    } catch (const host::AutomationError& e) {
        // The refused Add throws and stores nothing, as the next check confirms.
        EXPECT_EQ(e.number(), host::err::InvalidArgument);
    }
    EXPECT_FALSE(Db().GetProperties().Exists(name31));
    try {
        // Item on a missing name throws rather than returning an empty value.
        Db().GetProperties().Item("Missing");
        ADD_FAILURE();
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::ItemNotFound);
    }
}

TEST_P(NamedValuesTest, SetValueAndDelete) {
    auto& props = Db().GetProperties();
    props.Add("KMDTA_OnlyOneFile", "False");
    auto& p = props.Item("KMDTA_OnlyOneFile");
    // SetValue on the item writes through, and the reopen below shows the new value was stored.
    p.SetValue("True");
    Reopen(true);
    auto& again = Db().GetProperties();
    EXPECT_EQ(again.Item("KMDTA_OnlyOneFile").Value(), Variant("True"));
    again.Item("KMDTA_OnlyOneFile").Delete();
    EXPECT_FALSE(again.Exists("KMDTA_OnlyOneFile"));
    // Zero also shows that the fresh database brought no database properties of its own.
    EXPECT_EQ(again.Count(), 0);
}

TEST_P(NamedValuesTest, WritesOfDatabaseAndTablePropertiesNeedRights) {
    // Added while rights are still held, so the "set" step below has an existing item to try to
    // change.
    Db().GetProperties().Add("KMDTA_Name", "x");
    Reopen(false);
    EXPECT_FALSE(Db().HasDatabaseRights());
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    // Each step is a write that a database opened without rights must refuse with NoRights. The
    // name labels any failure.
    const Step steps[] = {
        {"add", [&] { Db().GetProperties().Add("Neu", "y"); }},
        {"set", [&] { Db().GetProperties().Item("KMDTA_Name").SetValue("y"); }},
        {"table", [&] { Table("KMDTA_Lastschriften")->GetProperties().Add("Neu", "y"); }},
        {"schema",
         [&] {
             // A schema change is refused as well.
             AddTable(*app_, "T", {{"F", "text", ""}});
         }},
    };
    for (const auto& s : steps) {
        try {
            s.run();
            ADD_FAILURE() << s.what;
        } catch (const host::AutomationError& e) {
            EXPECT_EQ(e.number(), host::err::NoRights) << s.what;
        }
    }
    // Private properties and persistent variables belong to the user.
    Db().GetPrivateProperties().Add("KMDTA_LogLevel", "Off");
    // Both of these succeed without rights. The value read next shows the refused "set" step left
    // "x" in place.
    Db().GetParser().GetPersistVars().Add("KMDTA_BLZ", "12030000");
    EXPECT_EQ(Db().GetProperties().Item("KMDTA_Name").Value(), Variant("x"));
}

TEST_P(NamedValuesTest, RightsNeedAWritableFile) {
    KMDTA_SQLITE_ONLY(GetParam());
    // Root ignores the file's write bit, so the open would still get rights and the check could
    // not fail.
    if (geteuid() == 0) GTEST_SKIP() << "root can write every file";
    // The fixture's application is closed before the owner's write bit is removed from the file.
    app_.reset();
    std::filesystem::permissions(file_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Asking for rights on a read-only file still opens it, but without rights.
    auto app = OpenApplication(file_, {true});
    EXPECT_FALSE(app->GetDatabase().HasDatabaseRights());
}

TEST_P(NamedValuesTest, PersistentVariablesWithProtectedMarker) {
    auto& vars = Db().GetParser().GetPersistVars();
    vars.Add("KMDTA_BLZ", "12030000");
    vars.Add("KMDTA_KontoNr", "1234567");
    SetVariableProtected(*app_, "KMDTA_KontoNr", true);
    // The reopen without rights shows that the protected marker is stored and can be read without
    // rights.
    Reopen(false);
    auto& again = Db().GetParser().GetPersistVars();
    EXPECT_EQ(again.Item("kmdta_blz").Value(), Variant("12030000"));
    EXPECT_FALSE(again.Item("KMDTA_BLZ").Protected());
    EXPECT_TRUE(again.Item("KMDTA_KontoNr").Protected());
    // Changing a value needs no rights, but setting the marker throws while the database is open
    // without rights.
    again.Item("KMDTA_BLZ").SetValue("10000000");
    EXPECT_THROW(SetVariableProtected(*app_, "KMDTA_BLZ", true), host::AutomationError);
    try {
        again.Item("KMDTA_Kontobezeichnung");
        ADD_FAILURE();
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.number(), host::err::ItemNotFound);
    }
    Reopen(true);
    // The value written without rights is found after the next reopen.
    EXPECT_EQ(Db().GetParser().GetPersistVars().Item("KMDTA_BLZ").Value(), Variant("10000000"));
}

INSTANTIATE_TEST_SUITE_P(Engines, NamedValuesTest, kmdta::test::kAllEngines,
                         kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
