// The error log switch, its folder beside the database and the daily file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/CAddonError.h"
#include "common/CFiles.h"
#include "common/FakeHost.h"
#include "common/Globals.h"
#include "common/modTools.h"
#include "host/ScriptedUI.h"
#include "support/Clock.h"
#include "support/ScratchFolder.h"

using namespace kmdta;
namespace fs = std::filesystem;

namespace {

// The fixture places the fake database file in a scratch folder, so the log folder is made beside
// it. It switches global logging off and installs a ScriptedUI that records messages. ui points
// into that front end while it is installed.
class Log : public ::testing::Test {
protected:
    void SetUp() override {
        db.fileName = dir + "/verein.kdb";
        gDB = &db;
        gAddonName = "Beitragseinzug";
        gLogEnabled = false;
        gLogFile.clear();
        gErr = std::make_unique<CAddonError>();
        auto s = std::make_unique<host::ScriptedUI>();
        ui = s.get();
        // SetUI hands back the front end it replaces, which TearDown installs again.
        previous = host::SetUI(std::move(s));
    }
    // Clears every global SetUp changed, so no test sees another's log file or database.
    void TearDown() override {
        host::SetUI(std::move(previous));
        gErr.reset();
        gDB = nullptr;
        gLogEnabled = false;
        gLogFile.clear();
    }

    // The fixed clock supplies the day in the log file name, which is what lets the expected name
    // be written out.
    kmdta::test::FixedClock clock;
    kmdta::test::ScratchFolder scratch{"log"};
    std::string dir = scratch.string();
    fake::FakeDatabase db;
    host::ScriptedUI* ui = nullptr;
    std::unique_ptr<host::UserInteraction> previous;
};

TEST_F(Log, SwitchedOffLevelsCreateNothing) {
    // "" leaves the setting missing, and "OFF" in any letter case switches nothing on. Either way
    // no folder or message appears.
    for (const char* level : {"", "OFF", "off", "Off"}) {
        SCOPED_TRACE(level);
        // The store is emptied each round so an earlier level cannot be found.
        db.privateProps.items.clear();
        if (*level) db.privateProps.Set("KMDTA_LogLevel", host::Variant(level));
        modTools::SetLogLevel();
        EXPECT_FALSE(gLogEnabled);
        EXPECT_FALSE(fs::exists(dir + "/Logs"));
    }
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(Log, LevelOnCreatesTheFolderAndNamesTheFileOfTheDay) {
    // Any value other than missing or Off, here "1", enables logging. It also creates Logs/KMDTA
    // below the database folder and sets gLogFile to KMDTA_Fehler plus the clock's day joined by
    // underscores plus .txt.
    db.privateProps.Set("KMDTA_LogLevel", host::Variant("1"));
    modTools::SetLogLevel();
    ASSERT_TRUE(gLogEnabled);
    EXPECT_TRUE(fs::is_directory(dir + "/Logs/KMDTA"));
    EXPECT_EQ(gLogFile, dir + "/Logs/KMDTA/KMDTA_Fehler2024_03_05.txt");  // the day of the clock

    // Each entry: a line break, the text, a line break; appended, never truncated.
    CFiles files;
    // The caller supplies the leading "\r\n" and WriteLog adds the trailing one, which is why the
    // expected content shows two breaks between entries.
    files.WriteLog("\r\nAddRec: mtblLs.FindOid(sSuchOid) fehlgeschlagen");
    files.WriteLog(
        "\r\nMüller/SetConfirmationField:  tblAny.Insert (Rechnungszahlungen)   "
        "fehlgeschlagen");
    // Binary mode returns the "\r\n" pairs unchanged, so the comparison is byte for byte.
    std::ifstream in(gLogFile, std::ios::binary);
    std::string content{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(content,
              "\r\nAddRec: mtblLs.FindOid(sSuchOid) fehlgeschlagen\r\n"
              "\r\nMüller/SetConfirmationField:  tblAny.Insert (Rechnungszahlungen)   "
              "fehlgeschlagen\r\n");

    // Off later does not switch logging off again.
    db.privateProps.items.clear();
    db.privateProps.Set("KMDTA_LogLevel", host::Variant("Off"));
    modTools::SetLogLevel();
    EXPECT_TRUE(gLogEnabled);
}

TEST_F(Log, FolderThatCannotBeMadeIsReportedAndLeavesLoggingAsItWas) {
    // The temporary stream closes at the end of the statement. A regular file named Logs then
    // blocks creating the folder, which yields one OK-only message while gLogEnabled stays false.
    std::ofstream(dir + "/Logs") << "a file where the folder should be";
    db.privateProps.Set("KMDTA_LogLevel", host::Variant("Debug"));
    modTools::SetLogLevel();
    EXPECT_FALSE(gLogEnabled);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "LogPath konnte nicht erstellt werden");
    EXPECT_EQ(ui->messages[0].flags, host::mb::OKOnly);
}

TEST_F(Log, ErrorsAreShownUnderTheProcedureOrPassedOnByWriteLog) {
    // The failure in the private store is not passed on. SetLogLevel catches it and shows it under
    // its own name.
    db.privateProps.fail.error = host::AutomationError(host::err::Storage, "host", "gesperrt");
    modTools::SetLogLevel();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].title, "Fehler in modTools.SetLogLevel");
    // rfind at position 0 checks a prefix: the message must begin with the error number in &H form
    // and the inner procedure name, then a line break.
    EXPECT_EQ(ui->messages[0].text.rfind("Fehler &H80041087 in modTools.ReadPrivateSetting\r\n", 0),
              0u);

    // A file in a folder that does not exist makes WriteLog throw an AutomationError with source
    // "WriteLog", not show a message.
    gLogFile = dir + "/fehlt/log.txt";
    try {
        CFiles().WriteLog("\r\nx");
        ADD_FAILURE() << "no error";
    } catch (const host::AutomationError& e) {
        EXPECT_EQ(e.source(), "WriteLog");
    }
}

}  // namespace
