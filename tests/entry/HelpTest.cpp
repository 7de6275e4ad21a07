// The program's help in German: the commands' and options' descriptions and CLI11's own
// words; the option names stay as scripts use them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Program.h"

namespace {

TEST(Help, ReadsGerman) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> says;
    };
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
    const char* const kEnglish[] = {"Usage", "Options", "Subcommands", "REQUIRED", "Positionals",
                                    "Print this help", " the ", "Commands:"};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const kmdta::test::ProgramResult r = kmdta::test::RunKmdta(c.args);
        EXPECT_EQ(r.status, 0) << r.Output();
        for (const auto& text : c.says)
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        for (const char* word : kEnglish)
            EXPECT_EQ(r.out.find(word), std::string::npos) << word << "\n" << r.out;
    }
}

}  // namespace
