// The pre-notifications as a user makes them: `kmdta demo`, `kmdta collect`, then
// `kmdta prenotify` before `kmdta sepa`; the letters, the mail-merge file and the due dates
// against the exchange file the run writes afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/DemoJob.h"
#include "hostimport/Csv.h"
#include "spreadsheet/PdfTools.h"
#include "support/Clock.h"
#include "support/Program.h"

namespace {

namespace fs = std::filesystem;
using kmdta::test::ProgramResult;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class Prenotify : public kmdta::test::DemoJob {
protected:
    Prenotify() : DemoJob("prenotify") {}
    fs::path Folders() const { return dir_ / "AddOns" / "KMDTA" / "Vorabankuendigungen"; }
    // The folders the calls made so far, oldest first.
    std::vector<fs::path> Runs() const {
        std::vector<fs::path> runs;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Folders(), ec)) runs.push_back(e.path());
        std::sort(runs.begin(), runs.end());
        return runs;
    }
    // The members' debits twice: due in 7 days (the setting's date) and in 15.
    void CollectMembersTwice() {
        ASSERT_EQ(Kmdta("collect", {"--table", "Mitglieder"}).status, 0);
        ASSERT_EQ(Kmdta("collect", {"--table", "Mitglieder", "--date", "20.03.2024"}).status, 0);
    }

    kmdta::test::FixedClock clock_;  // Tuesday, 5 March 2024
};

TEST_P(Prenotify, NothingWaitingWritesNothingAndFails) {
    const ProgramResult r = Kmdta("prenotify", {"--ui", "batch"});
    EXPECT_EQ(r.status, 1) << r.Output();
    EXPECT_TRUE(Has(r.err, "keine Lastschriften, die auf den nächsten Lauf warten")) << r.err;
    EXPECT_FALSE(fs::exists(Folders()));
    EXPECT_EQ(Kmdta("prenotify", {"--no-such-option"}).status, 2);
}

TEST_P(Prenotify, OneLetterPerPayerWithAllItsDebitsTheCombinedFileAndTheMailMergeFile) {
    CollectMembersTwice();
    const ProgramResult r = Kmdta("prenotify", {"--ui", "batch"});
    ASSERT_EQ(r.status, 0) << r.Output();
    ASSERT_EQ(Runs().size(), 1u);
    const fs::path run = Runs().front();

    // One line per payer (name, IBAN, mandate), the heading first.
    const auto csv = hostimport::ParseCsv(Read(run / "Serienbrief.csv"));
    ASSERT_GE(csv.size(), 2u);
    const std::vector<std::string> heading = {
        "Zahlungspflichtiger", "IBAN",         "Mandatsreferenz",
        "Gläubiger",           "Gläubiger-ID", "Fälligkeitstag",
        "Fälligkeitstage",     "Anzahl",       "Betrag",
        "Verwendungszweck",    "Brief"};
    EXPECT_EQ(csv.front().fields, heading);
    const size_t payers = csv.size() - 1;
    EXPECT_TRUE(Has(r.out, "Es wurden " + std::to_string(payers) +
                               " Vorabankündigungen erstellt (" + std::to_string(2 * payers) +
                               " Lastschriften"))
        << r.out;

    for (size_t i = 1; i < csv.size(); ++i) {
        const auto& f = csv[i].fields;
        ASSERT_EQ(f.size(), heading.size());
        EXPECT_EQ(f[4], "DE98ZZZ09999999999");
        EXPECT_EQ(f[5], "12.03.2024");
        EXPECT_EQ(f[6], "12.03.2024, 20.03.2024");
        EXPECT_EQ(f[7], "2");
        // The letter names the creditor identifier, the mandate, both due dates and the sum.
        ASSERT_TRUE(fs::file_size(run / f[10]) > 0) << f[10];
        const std::string letter = testpdf::Text((run / f[10]).string());
        for (const std::string& part : {std::string("Vorabankündigung Ihrer SEPA-Lastschrift"),
                                        std::string("DE98ZZZ09999999999"), f[2],
                                        std::string("12.03.2024"), std::string("20.03.2024"), f[8]})
            EXPECT_TRUE(Has(letter, part)) << f[10] << ": " << part << "\n" << letter;
    }
    // Each letter on its own, and all of them in one file for printing: a page each.
    size_t pdfs = 0;
    for (const auto& e : fs::directory_iterator(run)) pdfs += e.path().extension() == ".pdf";
    EXPECT_EQ(pdfs, payers + 1);
    const std::string all = testpdf::Text((run / "Alle Vorabankündigungen.pdf").string());
    EXPECT_EQ(static_cast<size_t>(std::count(all.begin(), all.end(), '\f')), payers);

    // Due in 7 days is closer than the 14 days of the period; due in 15 days is not.
    EXPECT_TRUE(Has(r.out, "Achtung: Bei " + std::to_string(payers) + " Lastschrift(en)")) << r.out;
    EXPECT_TRUE(Has(r.out, "fällig am 12.03.2024, noch 7 Tage")) << r.out;
    EXPECT_FALSE(Has(r.out, "fällig am 20.03.2024")) << r.out;

    // With a period of 5 days nothing is too close; the second call gets a folder of its own.
    ASSERT_EQ(
        kmdta::test::RunKmdta({"db", "property", Db(), "KMSEPA_Vorabankuendigung", "5"}).status, 0);
    const ProgramResult again = Kmdta("prenotify", {"--ui", "batch"});
    EXPECT_EQ(again.status, 0) << again.Output();
    EXPECT_FALSE(Has(again.out, "Achtung")) << again.out;
    EXPECT_EQ(Runs().size(), 2u);

    // A period that is no number of days stops before anything is written.
    ASSERT_EQ(
        kmdta::test::RunKmdta({"db", "property", Db(), "KMSEPA_Vorabankuendigung", "zwei"}).status,
        0);
    const ProgramResult wrong = Kmdta("prenotify", {"--ui", "batch"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(Has(wrong.err, "KMSEPA_Vorabankuendigung")) << wrong.err;
    EXPECT_EQ(Runs().size(), 2u);
}

// Every debit the run sends carries the due date its letter announced.
TEST_P(Prenotify, TheRunSendsEachDebitOnTheAnnouncedDueDate) {
    CollectMembersTwice();
    ASSERT_EQ(Kmdta("prenotify", {"--ui", "batch"}).status, 0);
    std::set<std::pair<std::string, std::string>> announced;  // mandate, dd.mm.yyyy
    for (const auto& rec : hostimport::ParseCsv(Read(Runs().front() / "Serienbrief.csv"))) {
        std::stringstream dates(rec.fields[6]);
        for (std::string d; std::getline(dates, d, ',');)
            announced.insert({rec.fields[2], d.substr(d.find_first_not_of(' '))});
    }

    const ProgramResult run = Kmdta("sepa", {"--ui", "batch"});
    ASSERT_EQ(run.status, 0) << run.Output();
    size_t sent = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "AddOns" / "KMDTA" / "Austauschdateien")) {
        const std::string xml = Read(e.path());
        std::string due;
        for (size_t at = 0; (at = xml.find('<', at)) != std::string::npos; ++at) {
            auto value = [&](const std::string& tag) {
                const size_t from = at + tag.size();
                return xml.substr(from, xml.find('<', from) - from);
            };
            if (xml.compare(at, 14, "<ReqdColltnDt>") == 0) {
                const std::string iso = value("<ReqdColltnDt>");  // yyyy-mm-dd
                due = iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
            } else if (xml.compare(at, 8, "<MndtId>") == 0) {
                ++sent;
                EXPECT_TRUE(announced.contains({value("<MndtId>"), due}))
                    << value("<MndtId>") << " " << due;
            }
        }
    }
    EXPECT_GT(sent, 0u);
}

INSTANTIATE_TEST_SUITE_P(Engines, Prenotify, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
