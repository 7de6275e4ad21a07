// The README's walk-through for a new club, run as written: every "build/kmdta" command of
// the section, in order, in an empty folder, with the members file the section shows saved as
// a spreadsheet program saves it (";" separated, Windows-1252, CR LF). The exchange file it
// ends with must validate against its schema.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/ReadmeSection.h"
#include "support/Clock.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using kmdta::test::ProgramResult;

// UTF-8 to Windows-1252 for the characters of the file (Latin-1 range).
std::string ToWindows1252(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0xC2 && b <= 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>(((b & 0x1F) << 6) | (utf8[++i] & 0x3F));
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

TEST(Walkthrough, ANewClubGetsAValidDirectDebitFileFromTheReadmeAlone) {
    const auto w = kmdta::test::ReadReadmeSection("walk-through", "mitglieder.csv");
    ASSERT_GE(w.commands.size(), 10u);
    ASSERT_EQ(w.file.size(), 4u);

    const kmdta::test::FixedClock clock;
    const kmdta::test::ScratchFolder dir("walkthrough");
    {
        std::ofstream csv(dir / "mitglieder.csv", std::ios::binary);
        for (const auto& line : w.file) csv << ToWindows1252(line) << "\r\n";
    }
    // The commands run as written, by a shell, in the folder, where build/kmdta is this
    // build's program.
    fs::create_directory(dir / "build");
    fs::create_symlink(kmdta::test::KmdtaProgram(), dir / "build" / "kmdta");
    std::string log;
    for (const auto& command : w.commands) {
        const ProgramResult r = kmdta::test::RunProgram({"/bin/sh", "-c", command}, {dir.path()});
        log += "$ " + command + "\n" + r.Output();
        ASSERT_EQ(r.status, 0) << log;
    }
    // What the treasurer reads: German, and where the file is.
    EXPECT_NE(log.find("3 Datensätze in die Tabelle Adressen importiert"), std::string::npos)
        << log;
    EXPECT_NE(log.find("'Adressen' in die Lastschriftliste übernommen: 3 Lastschriften"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Es wurden 1 Austauschdateien erstellt."), std::string::npos) << log;
    EXPECT_NE(log.find("Austauschdateien (für die Bank)"), std::string::npos) << log;
    EXPECT_NE(log.find("Weiß"), std::string::npos) << log;  // read as Windows-1252

    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir / "AddOns" / "KMDTA" / "Austauschdateien"))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << log;
    const ProgramResult lint = kmdta::test::RunProgram(
        {"xmllint", "--noout", "--schema", std::string(KMDTA_SCHEMA_DIR) + "/pain.008.001.08.xsd",
         files[0].string()});
    EXPECT_EQ(lint.status, 0) << lint.Output();
    std::ifstream xml(files[0]);
    std::stringstream text;
    text << xml.rdbuf();
    EXPECT_NE(text.str().find("<CtrlSum>1305.50</CtrlSum>"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<SeqTp>FRST</SeqTp>"), std::string::npos);
}

}  // namespace
