// The main job as a user runs it: `kmdta demo`, `kmdta collect` for its three source tables,
// then `kmdta sepa` for both instruments and `kmdta recover-sepa`, on the file and on the
// server, with every exchange file validated against its schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/DemoJob.h"
#include "support/Clock.h"
#include "support/Program.h"

namespace {

namespace fs = std::filesystem;

using kmdta::test::ProgramResult;

std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class MainJob : public kmdta::test::DemoJob {
protected:
    MainJob() : DemoJob("e2e") {}

    kmdta::test::FixedClock clock_;  // collected once per execution date: a day that stays
};

TEST_P(MainJob, DemoCollectThenSepaWritesValidFilesNotesAndBackupsAndRecoveryWaitsForAnEmptyList) {
    struct Collect {
        std::vector<std::string> args;
        const char* says;
    };
    const Collect collects[] = {
        {{"--table", "Mitglieder"}, "übernommen: 6 Lastschriften"},
        {{"--table", "Rechnungen", "--link", "Adressen=AdresseOid", "--filter",
          "Rechnungen->AdresseOid <> \"\""},
         "übernommen: 8 Lastschriften"},
        {{"--table", "Erstattungen", "--link", "Adressen=AdresseOid", "--instrument", "transfers"},
         "übernommen: 3 Überweisungen"},
    };
    for (const auto& c : collects) {
        const ProgramResult r = Kmdta("collect", c.args);
        EXPECT_EQ(r.status, 0) << r.Output();
        EXPECT_NE(r.Output().find(c.says), std::string::npos) << r.Output();
    }
    // Collected once per execution date: a second call takes nothing.
    EXPECT_NE(Kmdta("collect", {"--table", "Mitglieder"}).Output().find("übernommen: 0"),
              std::string::npos);

    const ProgramResult debits = Kmdta("sepa", {"--ui", "batch"});
    EXPECT_EQ(debits.status, 0) << debits.Output();
    // CORE first and follow-up debits, and the firm's B2B follow-up debit in a file of its own.
    EXPECT_NE(debits.Output().find("Es wurden 3 Austauschdateien erstellt."), std::string::npos)
        << debits.Output();
    EXPECT_NE(debits.Output().find("3 Lastschriften konnten wegen ungültiger Daten nicht erstellt"),
              std::string::npos);
    const ProgramResult transfers = Kmdta("sepa", {"--ui", "batch", "--instrument", "transfers"});
    EXPECT_EQ(transfers.status, 0) << transfers.Output();
    EXPECT_NE(transfers.Output().find("Es wurden 1 Austauschdateien erstellt."), std::string::npos);

    const fs::path base = dir_ / "AddOns" / "KMDTA";
    const auto xml = Files(base / "Austauschdateien");
    ASSERT_EQ(xml.size(), 4u);
    EXPECT_EQ(std::count_if(xml.begin(), xml.end(),
                            [](const fs::path& f) {
                                return f.filename().string().ends_with("_B2B_Folge.xml");
                            }),
              1);
    for (const auto& file : xml) {
        const std::string name = file.filename().string();
        const bool debit = name.rfind("Lastschriften vom ", 0) == 0;
        const std::string schema = std::string(KMDTA_SCHEMA_DIR) +
                                   (debit ? "/pain.008.001.08.xsd" : "/pain.001.001.09.xsd");
        const ProgramResult lint =
            kmdta::test::RunProgram({"xmllint", "--noout", "--schema", schema, file.string()});
        EXPECT_EQ(lint.status, 0) << name << "\n" << lint.Output();
        EXPECT_TRUE(fs::exists(base / "Sicherungen" / name)) << name;
        const std::string note = name.substr(0, name.size() - 4) + ".htm";
        EXPECT_TRUE(fs::exists(base / "Begleitzettel" / note)) << note;
    }

    // Recovery of the direct debits: the three refused entries are still in the list.
    const ProgramResult blocked = Kmdta("recover-sepa", {"--ui", "batch", "--answer", "yes"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.Output().find("Es sind bereits neue Datensätze für den Lastschrifteneinzug"),
              std::string::npos)
        << blocked.Output();
}

INSTANTIATE_TEST_SUITE_P(Engines, MainJob, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
