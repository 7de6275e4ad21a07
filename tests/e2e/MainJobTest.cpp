// The main job as a user runs it: `kmdta demo`, `kmdta collect` for its three source tables,
// then `kmdta sepa` for both instruments and `kmdta recover-sepa`, on files, with every
// exchange file validated against its schema.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Shell.h"

namespace {

namespace fs = std::filesystem;

using kmdta::test::Shell;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class MainJob : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kmdta-e2e-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    kmdta::test::ShellResult Kmdta(const std::string& args) {
        return Shell(Quote(std::string(KMDTA_BINARY_DIR) + "/kmdta") + " " + args);
    }
    std::string Db() const { return Quote((dir_ / "demo.kdb").string()); }

    fs::path dir_;
};

TEST_F(MainJob, DemoCollectThenSepaWritesValidFilesNotesAndBackupsAndRecoveryWaitsForAnEmptyList) {
    ASSERT_EQ(Kmdta("demo " + Quote(dir_.string())).status, 0);
    struct Collect {
        const char* args;
        const char* says;
    };
    const Collect collects[] = {
        {"--table Mitglieder", "übernommen: 6 Lastschriften"},
        {"--table Rechnungen --link Adressen=AdresseOid --filter 'Rechnungen->AdresseOid <> \"\"'",
         "übernommen: 8 Lastschriften"},
        {"--table Erstattungen --link Adressen=AdresseOid --instrument transfers",
         "übernommen: 3 Überweisungen"},
    };
    for (const auto& c : collects) {
        const kmdta::test::ShellResult r = Kmdta("collect " + Db() + " " + c.args);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // Collected once per execution date: a second call takes nothing.
    EXPECT_NE(Kmdta("collect " + Db() + " --table Mitglieder").out.find("übernommen: 0"),
              std::string::npos);

    const kmdta::test::ShellResult debits = Kmdta("sepa " + Db() + " --ui batch");
    EXPECT_EQ(debits.status, 0) << debits.out;
    EXPECT_NE(debits.out.find("Es wurden 2 Austauschdateien erstellt."), std::string::npos)
        << debits.out;
    EXPECT_NE(debits.out.find("3 Lastschriften konnten wegen ungültiger Daten nicht erstellt"),
              std::string::npos);
    const kmdta::test::ShellResult transfers =
        Kmdta("sepa " + Db() + " --ui batch --instrument transfers");
    EXPECT_EQ(transfers.status, 0) << transfers.out;
    EXPECT_NE(transfers.out.find("Es wurden 1 Austauschdateien erstellt."), std::string::npos);

    const fs::path base = dir_ / "AddOns" / "KMDTA";
    const auto xml = Files(base / "Austauschdateien");
    ASSERT_EQ(xml.size(), 3u);
    for (const auto& file : xml) {
        const std::string name = file.filename().string();
        const bool debit = name.rfind("Lastschriften vom ", 0) == 0;
        const std::string schema = std::string(KMDTA_SCHEMA_DIR) +
                                   (debit ? "/pain.008.001.08.xsd" : "/pain.001.001.09.xsd");
        const kmdta::test::ShellResult lint =
            Shell("xmllint --noout --schema " + Quote(schema) + " " + Quote(file.string()));
        EXPECT_EQ(lint.status, 0) << name << "\n" << lint.out;
        EXPECT_TRUE(fs::exists(base / "Sicherungen" / name)) << name;
        const std::string note = name.substr(0, name.size() - 4) + ".htm";
        EXPECT_TRUE(fs::exists(base / "Begleitzettel" / note)) << note;
    }

    // Recovery of the direct debits: the three refused entries are still in the list.
    const kmdta::test::ShellResult blocked =
        Kmdta("recover-sepa " + Db() + " --ui batch --answer yes");
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.out.find("Es sind bereits neue Datensätze für den Lastschrifteneinzug"),
              std::string::npos)
        << blocked.out;
}

}  // namespace
