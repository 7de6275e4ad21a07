// The program's help in German: the commands' and options' descriptions and CLI11's own
// words; the option names stay as scripts use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostdb/HostDb.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

// Each case runs the program with one help request, then checks standard output in two ways. Every
// phrase in says must occur somewhere in it, in any order. No word from kEnglish may occur
// anywhere in it. The four cases cover the top-level help, a command's help, the help of a command
// that has subcommands, and a subcommand's help.
TEST(Help, ReadsGerman) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
    };
    // The sepa case lists option names such as --instrument next to German descriptions, so one
    // run checks that the names stay as they are while the text around them is German.
    const Case cases[] = {
        {{"--help"},
         {"Aufruf: kmdta [OPTIONEN] BEFEHL", "Optionen:", "diese Hilfe zeigen und beenden",
          "Befehle:", "SEPA-Dateien aus der Lastschriftliste erstellen", "Rückgabewert:"}},
        {{"sepa", "--help"},
         {"Aufruf: kmdta sepa [OPTIONEN] DB", "Argumente:", "(Pflicht)",
          "die Datenbankdatei des Hosts", "--instrument", "--database-rights",
          "Oberfläche: gui, terminal oder batch"}},
        {{"db", "--help"}, {"Unterbefehle:", "kmdta db UNTERBEFEHL --help"}},
        {{"db", "import", "--help"}, {"die CSV-Datei", "DATEI", "--map"}},
    };
    // CLI11's English words, and English of our own.
    const char* const kEnglish[] = {"Usage",       "Options",         "Subcommands", "REQUIRED",
                                    "Positionals", "Print this help", " the ",       "Commands:"};
    for (const auto& c : cases) {
        // The trace prints the whole argument list, so a failing expectation names the call it
        // came from.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const kmdta::test::ProgramResult r = kmdta::test::RunKmdta(c.args);
        // A help request exits with status 0; on failure the message carries r.Output() to show
        // what the program printed.
        EXPECT_EQ(r.status, 0) << r.Output();
        for (const auto& text : c.says)
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        // The forbidden words are plain substrings of the whole output. The spaces around " the "
        // keep it from matching inside longer German or English words.
        for (const char* word : kEnglish)
            EXPECT_EQ(r.out.find(word), std::string::npos) << word << "\n" << r.out;
    }
}

}  // namespace

// A wrong call is told in German with the help of the command it went wrong in, and ends
// with status 2: CLI11's own texts are not shown.
TEST(Help, UsageErrorsReadGerman) {
    // A real database file is created first, so the sepa and gui cases that need an existing DB
    // fail only for the reason each case names. The missing-file case points at a name in the same
    // folder that is never created.
    const kmdta::test::ScratchFolder dir("usage");
    const std::string db = dir / "verein.kdb";
    hostdb::CreateDatabase(db);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {"unknown option",
         {"sepa", db, "--gibt-es-nicht"},
         "Nicht erwartet: --gibt-es-nicht (eine unbekannte Option oder ein Argument zu viel)."},
        {"argument too many", {"sepa", db, "gui"}, "Nicht erwartet: gui"},
        {"missing argument", {"sepa"}, "Es fehlt die Angabe DB."},
        {"option without its value",
         {"gui", db, "--screenshot"},
         "Bei --screenshot fehlt der Wert"},
        {"value not among the choices",
         {"sepa", db, "--ui", "fenster"},
         "--ui: 'fenster' geht nicht; erlaubt: gui, terminal, batch."},
        {"value not among the named choices",
         {"sepa", db, "--instrument", "schecks"},
         "--instrument: 'schecks' geht nicht; erlaubt: debits, transfers."},
        {"missing file",
         {"sepa", dir / "fehlt.kdb"},
         "Die Datei " + (dir / "fehlt.kdb").string() + " gibt es nicht."},
        {"not a number",
         {"demo", dir / "d", "--entries", "viele"},
         "--entries: 'viele' ist keine Zahl im erlaubten Bereich."},
    };
    const char* const kEnglish[] = {
        "Run with", "is required", "not expected",   "required",          "missing",
        "not in",   "FAILED",      "does not exist", "Could not convert", "Falscher Aufruf"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kmdta::test::ProgramResult r = kmdta::test::RunKmdta(c.args);
        // Every usage error ends with status 2, unlike the 0 of a help request.
        EXPECT_EQ(r.status, 2) << r.Output();
        // Usage errors are looked for on standard error, not standard output.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The hint names the command taken from the first argument. For {"sepa"} with no DB this
        // gives "Hilfe: kmdta sepa --help".
        EXPECT_NE(r.err.find("Hilfe: kmdta " + c.args.front() + " --help"), std::string::npos)
            << r.err;
        for (const char* word : kEnglish)
            EXPECT_EQ(r.err.find(word), std::string::npos) << word << "\n" << r.err;
    }
}
