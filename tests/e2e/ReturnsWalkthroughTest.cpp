// The returned debits of docs/returns.md, run as written after the README's walk-through for
// a new club: the bank's notification of two returns, read twice; the collection that skips
// the ended mandate and collects the other again with its charges; the run that sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/ReadmeSection.h"
#include "support/Clock.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using kmdta::test::ProgramResult;

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReturnsWalkthrough, TheRevokedMandateIsSkippedAndTheOtherCollectedAgain) {
    const auto first = kmdta::test::ReadReadmeSection("walk-through", "mitglieder.csv");
    const auto returns =
        kmdta::test::ReadReadmeSection("Returned debits", "rueckgaben.xml", "docs/returns.md");
    ASSERT_EQ(returns.commands.size(), 6u);
    ASSERT_FALSE(returns.file.empty());

    const kmdta::test::FixedClock clock;
    const kmdta::test::ScratchFolder dir("returns-walkthrough");
    {
        // The members file as UTF-8: the import reads either encoding.
        std::ofstream csv(dir / "mitglieder.csv", std::ios::binary);
        for (const auto& line : first.file) csv << line << "\r\n";
        std::ofstream xml(dir / "rueckgaben.xml", std::ios::binary);
        for (const auto& line : returns.file) xml << line << "\n";
    }
    const ProgramResult valid = kmdta::test::RunProgram(
        {"xmllint", "--noout", "--schema", std::string(KMDTA_SCHEMA_DIR) + "/camt.054.001.08.xsd",
         (dir / "rueckgaben.xml").string()});
    ASSERT_EQ(valid.status, 0) << valid.Output();

    fs::create_directory(dir / "build");
    fs::create_symlink(kmdta::test::KmdtaProgram(), dir / "build" / "kmdta");
    std::string log;
    std::vector<std::string> commands = first.commands;
    commands.insert(commands.end(), returns.commands.begin(), returns.commands.end());
    for (const auto& command : commands) {
        const ProgramResult r = kmdta::test::RunProgram({"/bin/sh", "-c", command}, {dir.path()});
        log += "$ " + command + "\n" + r.Output();
        ASSERT_EQ(r.status, 0) << log;
    }
    for (const char* said : {
             "Rücklastschriften erfasst: 2",
             "MD06 Erstattung auf Verlangen des Zahlungspflichtigen: erfasst",
             "AM04 Deckung nicht ausreichend: erfasst",
             "Bankgebühren 3,00 EUR werden mit dem erneuten Einzug eingezogen",
             "Schon erfasst (nichts geändert): 2",
             "Das Mandat M-2023-001 gilt nicht mehr: Rücklastschrift vom 14.03.2024, MD06",
             // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, split to fit
             "Davon zurückgegebene Lastschriften erneut übernommen: 1, mit 1 Einträgen für die "
             "Bankgebühren",
         })
        EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;

    // The report of each reading.
    const auto reports = FilesIn(dir / "AddOns" / "KMDTA" / "Ruecklastschriften");
    ASSERT_EQ(reports.size(), 2u) << log;
    EXPECT_NE(Read(reports[0]).find("Mandat M-2023-001 gesperrt"), std::string::npos);

    // The second run's file: Anna Weiß's fee and the charges, nothing for Jürgen Müller.
    const auto files = FilesIn(dir / "AddOns" / "KMDTA" / "Austauschdateien");
    ASSERT_EQ(files.size(), 2u) << log;
    fs::path second;
    for (const auto& f : files)
        if (Read(f).find("2024-03-26") != std::string::npos) second = f;
    ASSERT_FALSE(second.empty()) << log;
    const ProgramResult lint = kmdta::test::RunProgram(
        {"xmllint", "--noout", "--schema", std::string(KMDTA_SCHEMA_DIR) + "/pain.008.001.08.xsd",
         second.string()});
    EXPECT_EQ(lint.status, 0) << lint.Output();
    const std::string xml = Read(second);
    EXPECT_NE(xml.find("<CtrlSum>48.50</CtrlSum>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("M-2023-002"), std::string::npos);
    EXPECT_EQ(xml.find("M-2023-001"), std::string::npos);
}

}  // namespace
