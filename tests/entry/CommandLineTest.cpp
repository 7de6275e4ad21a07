// The add-on commands of the kmdta program: front end, messages and exit status, on a
// database made by the host's own "db create".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/DebitList.h"
#include "host/Host.h"
#include "hostdb/HostDb.h"
#include "support/Environment.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

// All cases share one database and one junk file and run in order; later cases depend on what
// earlier ones wrote.
TEST(CommandLine, MessagesAndExitStatus) {
    const kmdta::test::ScratchFolder dir("cli");
    const std::string db = dir / "verein.kdb";
    hostdb::CreateDatabase(db);
    // The table Adressen, with Name and IBAN only, is added through a session with database
    // rights; the session is gone before the program opens the file.
    hostdb::AddTable(*hostdb::OpenApplication(db, {.databaseRights = true}), "Adressen",
                     {{"Name", "text", ""}, {"IBAN", "text", ""}});
    const std::string junk = dir / "junk.kdb";
    // A file of 4096 'x' bytes exists but is no database, for the "Die Datei ist keine Datenbank"
    // cases.
    std::ofstream(junk, std::ios::binary) << std::string(4096, 'x');

    struct Case {
        std::vector<std::string> args;
        int status;
        // A part of the program's output that must appear; an empty text always matches, because
        // find of "" gives 0.
        std::string says;
    };
    // The order matters: the --set that fails on Betrag also leaves IBAN unset, so the next --show
    // still prints "(keine)"; only after the single IBAN --set does --show print "10 IBAN", and
    // collect then finds the table empty rather than unset.
    const Case cases[] = {
        {{"settings", db, "--ui", "batch"},
         1,
         "Für diese Funktion muss die Datenbank mit Datenbank-Rechten geöffnet werden!"},
        {{"sepa", db, "--ui", "batch"},
         1,
         "z.Zt. sind keine Daten für den Lastschrifteinzug vorgesehen!"},
        {{"sepa", db, "--instrument", "transfers"},
         1,
         "z.Zt. sind keine Daten für den Lastschrifteinzug vorgesehen!"},
        {{"recover-sepa", db, "--answer", "yes"}, 1, "Die Lastschriften-Sicherung ist noch leer."},
        {{"sepa", db, "--instrument", "cheques"}, 2, "--instrument"},
        {{"sepa", db, "--ui", "window"}, 2, "--ui"},
        {{"sepa", db, "--answer", "vielleicht"}, 2, "--answer"},
        {{"sepa"}, 2, "Es fehlt die Angabe DB."},
        {{"sepa", dir / "fehlt.kdb"}, 2, "fehlt.kdb"},
        {{"recover-dtaus", "--help"}, 0, "--database-rights"},
        {{}, 2, "Befehle:"},
        {{"help"}, 0, "recover-sepa"},
        {{"frobnicate"}, 2, "kmdta: unbekannter Befehl 'frobnicate'"},
        {{"db", "frobnicate"}, 2, "kmdta db: unbekannter Unterbefehl 'frobnicate'"},
        {{"db", "help"}, 0, "add-table"},
        {{"db", "tables", "--help"}, 0, "Aufruf: kmdta db tables"},
        {{"sepa", db, "gui"}, 2, "Nicht erwartet: gui"},
        {{junk}, 1, "kmdta gui: "},  // a database file alone opens the window
        // A missing database is made only on request; a picture has no one to ask.
        {{"gui", dir / "nein.kdb", "--screenshot", dir / "nein.png"}, 1, "nicht angelegt"},
        {{"gui", dir / "neu.kdb", "--create", "--screenshot", dir / "neu.png"}, 0, ""},
        {{"sepa", db, "--ui", "batch"}, 1, "Einträge kommen mit kmdta collect"},
        {{"sepa", junk, "--ui", "batch"}, 1, "Die Datei ist keine Datenbank"},
        {{"settings", db, "--show"}, 0, "Keine Tabelle hat eine Tabelleneinstellung"},
        {{"settings", junk, "--show"}, 1, "kmdta settings: Die Datei ist keine Datenbank"},
        {{"settings", db, "--set", "Adressen", "IBAN", "Adressen->IBAN"}, 1, "--database-rights"},
        {{"settings", db, "--database-rights", "--set", "Adressen", "IBAN", "Adressen->IBAN",
          "--set", "Adressen", "Betrag", "Adressen->Beitrag"},
         1,
         "Betrag: Der Ausdruck ist fehlerhaft"},
        {{"settings", db, "--show", "Adressen"}, 0, "(keine)"},
        {{"settings", db, "--database-rights", "--set", "Adressen", "Tabelle", "X"}, 1, "fest"},
        {{"settings", db, "--database-rights", "--set", "Adressen", "21", "X"},
         2,
         "Unbekannte Position"},
        {{"settings", db, "--database-rights", "--set", "Adressen", "IBAN", "Adressen->IBAN"},
         0,
         "Adressen: 10 IBAN = Adressen->IBAN"},
        {{"settings", db, "--show", "Adressen"}, 0, "10 IBAN (IBAN): Adressen->IBAN"},
        {{"collect", db, "--table", "Fehlt"}, 1, "Die Tabelle 'Fehlt' gibt es nicht"},
        {{"collect", db, "--table", "KMDTA_Lastschriften"}, 1, "keine Tabelleneinstellung"},
        {{"collect", db, "--table", "Adressen"}, 1, "ist leer: die Tabelleneinstellung"},
        {{"collect", db, "--table", "Adressen", "--date", "31.02.2024"}, 2, "ist kein Datum"},
        {{"collect", db, "--table", "Adressen", "--link", "Adressen"}, 2, "--link erwartet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Each case is a separate run of the program; the trace prints its arguments when a check
        // fails.
        const kmdta::test::ProgramResult r = kmdta::test::RunKmdta(c.args);
        EXPECT_EQ(r.status, c.status) << r.Output();
        EXPECT_NE(r.Output().find(c.says), std::string::npos) << r.Output();
    }
    // Without --create the screenshot run leaves no database behind; with it, both the database
    // and the picture exist.
    EXPECT_FALSE(std::filesystem::exists(dir / "nein.kdb"));
    EXPECT_TRUE(std::filesystem::exists(dir / "neu.kdb"));
    EXPECT_TRUE(std::filesystem::exists(dir / "neu.png"));
}

// A run refused with entries in the list says so without sending the user to collect
// entries; an empty list gets that hint.
TEST(CommandLine, ARefusedRunDoesNotAskForEntries) {
    const kmdta::test::ScratchFolder dir("cli-refused");
    const std::string db = dir / "verein.kdb";
    hostdb::CreateDatabase(db);
    {
        // One direct-debit entry with a payer makes the list non-empty; the session closes with
        // the block, before the program opens the file.
        auto app = hostdb::OpenApplication(db, {.databaseRights = true});
        auto list = app->GetDatabase().GetTables().Item(host::debits::kList);
        list->SetRecord(list->DefaultRecord());
        list->GetFields().Item("ZAHLER").SetValue(host::Variant("Anna Becker"));
        list->GetFields()
            .Item("ZahlungsinstrumenteKz")
            .SetValue(host::Variant(host::debits::CodeOf(host::debits::Instrument::DirectDebit)));
        list->Insert();
    }
    // No company data: the run refuses before any file.
    const kmdta::test::ProgramResult r = kmdta::test::RunKmdta({"sepa", db, "--ui", "batch"});
    // Any failing status will do here; the point is which messages appear.
    EXPECT_NE(r.status, 0) << r.Output();
    EXPECT_NE(r.Output().find("Daten des Zahlungsempfängers sind unvollständig!"),
              std::string::npos)
        << r.Output();
    EXPECT_NE(r.Output().find("Es wurde keine Austauschdatei erstellt."), std::string::npos)
        << r.Output();
    // With entries already in the list, the hint to collect entries must be absent.
    EXPECT_EQ(r.Output().find("kmdta collect"), std::string::npos) << r.Output();
}

// A picture of the window is no working session: the user's settings (the window's size,
// splitter and columns, the recent files) stay as they were.
TEST(CommandLine, AScreenshotLeavesTheSettingsAlone) {
    const kmdta::test::ScratchFolder dir("cli-shot");
    // Both variables point into the scratch folder, so any settings file the window might write
    // lands where the loop below looks for it.
    const kmdta::test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
    const kmdta::test::ScopedEnv home("HOME", dir.string());
    const std::string db = dir / "verein.kdb";
    hostdb::CreateDatabase(db);
    const kmdta::test::ProgramResult r =
        kmdta::test::RunKmdta({"gui", db, "--screenshot", dir / "fenster.png"});
    ASSERT_EQ(r.status, 0) << r.Output();
    EXPECT_TRUE(std::filesystem::exists(dir / "fenster.png"));
    // Any file ending in .conf anywhere in the folder means the screenshot run saved settings.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_NE(e.path().extension(), ".conf") << e.path() << " was written";
}

}  // namespace
