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

#include "support/Clock.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using kmdta::test::ProgramResult;

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// The walk-through section of the README: its commands and the members file it shows.
struct Walkthrough {
    std::vector<std::string> commands;
    std::vector<std::string> membersFile;
};

Walkthrough ReadWalkthrough() {
    std::ifstream in(std::string(KMDTA_SOURCE_DIR) + "/README.md");
    Walkthrough w;
    bool inSection = false, inCsv = false;
    std::string pending;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line.find("walk-through") != std::string::npos;
        if (!inSection) continue;
        if (line.find("`mitglieder.csv`") != std::string::npos) inCsv = true;
        const std::string text = Trim(line);
        if (inCsv && line.rfind("    ", 0) == 0 && !text.empty()) {
            w.membersFile.push_back(text);
            continue;
        }
        if (inCsv && !w.membersFile.empty() && text.empty()) inCsv = false;
        if (pending.empty() && text.rfind("build/kmdta ", 0) != 0) continue;
        const bool continued = !text.empty() && text.back() == '\\';
        pending += continued ? text.substr(0, text.size() - 1) : text;
        if (!continued) {
            w.commands.push_back(pending);
            pending.clear();
        }
    }
    return w;
}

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
    const Walkthrough w = ReadWalkthrough();
    ASSERT_GE(w.commands.size(), 10u);
    ASSERT_EQ(w.membersFile.size(), 4u);

    const kmdta::test::FixedClock clock;
    const kmdta::test::ScratchFolder dir("walkthrough");
    {
        std::ofstream csv(dir / "mitglieder.csv", std::ios::binary);
        for (const auto& line : w.membersFile) csv << ToWindows1252(line) << "\r\n";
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
