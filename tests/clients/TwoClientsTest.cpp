// Two clerks on two computers run kmdta against one database on a server: each client here is
// a kmdta process in a folder of its own (its computer's folders) under a computer name of
// its own. Whatever they do at once, and whichever of them dies in a run, every payment of
// the list goes out exactly once: in one exchange file under its final name, or still in the
// list, never both and never twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Clock.h"
#include "support/PgTestServer.h"
#include "support/Program.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using kmdta::test::ProgramResult;

// What a start is told while another program runs on the same database.
constexpr const char* kRunAlreadyActive =
    "Für diese Datenbank läuft bereits ein Zahlungslauf oder eine Wiederherstellung.";

const char* const kOutputFolders[] = {"Austauschdateien", "Begleitzettel", "Sicherungen"};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An entry of the list, known by its mandate and the first line of its purpose.
using EntryKey = std::pair<std::string, std::string>;

struct Client {
    std::string computer;
    fs::path folder;

    fs::path AddOn() const { return folder / "AddOns" / "KMDTA"; }

    // kmdta ARGS in the client's folder under its computer name, with more variables when
    // given ("NAME=VALUE").
    ProgramResult Run(const std::vector<std::string>& args,
                      const std::vector<std::string>& more = {}) const {
        std::vector<std::string> argv = {"env", "KMDTA_COMPUTER=" + computer};
        argv.insert(argv.end(), more.begin(), more.end());
        argv.push_back(kmdta::test::KmdtaProgram());
        argv.insert(argv.end(), args.begin(), args.end());
        return kmdta::test::RunProgram(argv, {folder});
    }

    // Every file below the client's add-on folders with its content: what a start elsewhere
    // must leave as it is.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> out;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(AddOn(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            out[it->path().string()] = it->is_regular_file() ? ReadFile(it->path()) : "<folder>";
        return out;
    }
};

// The files in one of a client's output folders: under a final name, or the unit folders
// (".kmdta-part-...") that wait for their renames.
int Count(const Client& c, const char* sub, bool waiting) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(c.AddOn() / sub, ec))
        n += e.path().filename().string().starts_with(".kmdta-part-") == waiting;
    return n;
}
int Written(const Client& c) { return Count(c, "Austauschdateien", false); }
int Waiting(const Client& c, const char* sub) { return Count(c, sub, true); }

// Preloads StopAtRename into a run: kills it, or holds it, when a unit's files are renamed.
std::vector<std::string> StopAtRename(const std::string& how) {
    std::string asan = "verify_asan_link_order=0";  // a sanitizer build's runtime comes second
    if (const char* set = std::getenv("ASAN_OPTIONS"); set && *set) asan = set + (":" + asan);
    return {std::string("LD_PRELOAD=") + KMDTA_STOP_AT_RENAME, "ASAN_OPTIONS=" + asan, how};
}

class TwoClients : public ::testing::Test {
protected:
    // A demo database on the server (`entries` direct debits waiting, or the sample sources
    // with an empty list when negative) and two clients with the bank data in their folders.
    void MakeDatabase(int entries) {
        const auto uri = kmdta::test::PgTestDatabase();
        if (!uri) GTEST_SKIP() << kmdta::test::PgUnavailableReason();
        uri_ = *uri;
        const fs::path demo = dir_ / "demo";
        std::vector<std::string> args = {"demo", demo.string()};
        if (entries >= 0) args.insert(args.end(), {"--entries", std::to_string(entries)});
        ProgramResult r = kmdta::test::RunKmdta(args);
        ASSERT_EQ(r.status, 0) << r.Output();
        r = kmdta::test::RunKmdta({"db", "copy", (demo / "demo.kdb").string(), uri_});
        ASSERT_EQ(r.status, 0) << r.Output();
        for (Client* c : {&a_, &b_}) {
            fs::create_directories(c->folder);
            fs::copy(demo / "Bankdaten", c->folder / "Bankdaten", fs::copy_options::recursive);
        }
    }

    nlohmann::json List() const {
        const ProgramResult r = kmdta::test::RunKmdta(
            {"db", "export", uri_, "KMDTA_Lastschriften", "--format", "json"});
        EXPECT_EQ(r.status, 0) << r.Output();
        return nlohmann::json::parse(r.out, nullptr, false);
    }

    // The direct debits of the list, each as often as it is there.
    std::multiset<EntryKey> Debits() const {
        std::multiset<EntryKey> out;
        for (const auto& row : List())
            if (row.value("ZahlungsinstrumenteKz", "") == "L")
                out.insert({row.value("Mandat", ""), row.value("ERSTZEILE", "")});
        return out;
    }

    // Every direct debit of `before` is either in exactly one exchange file of either client
    // or still in the list; every exchange file has its note and backup copy, and no
    // temporary file is left.
    void ExpectEachSentOnce(const std::multiset<EntryKey>& before) const {
        std::multiset<EntryKey> sent;
        const std::regex tx("<DrctDbtTxInf>([\\s\\S]*?)</DrctDbtTxInf>");
        const std::regex mandate("<MndtId>([^<]*)</MndtId>");
        const std::regex purpose("<Ustrd>([^<,]*)");
        for (const Client* c : {&a_, &b_}) {
            for (const char* sub : kOutputFolders) {
                std::error_code ec;
                for (const auto& e : fs::directory_iterator(c->AddOn() / sub, ec)) {
                    const std::string name = e.path().filename().string();
                    EXPECT_NE(name.front(), '.') << "left: " << e.path();
                    if (std::string(sub) != "Austauschdateien" || name.front() == '.') continue;
                    EXPECT_TRUE(fs::exists(c->AddOn() / "Sicherungen" / name)) << name;
                    EXPECT_TRUE(fs::exists(c->AddOn() / "Begleitzettel" /
                                           (name.substr(0, name.size() - 4) + ".htm")))
                        << name;
                    const std::string xml = ReadFile(e.path());
                    EXPECT_NE(xml.find("</Document>"), std::string::npos) << "incomplete: " << name;
                    for (std::sregex_iterator it(xml.begin(), xml.end(), tx), end; it != end;
                         ++it) {
                        const std::string one = (*it)[1];
                        std::smatch m, p;
                        ASSERT_TRUE(std::regex_search(one, m, mandate)) << one;
                        ASSERT_TRUE(std::regex_search(one, p, purpose)) << one;
                        sent.insert({m[1], p[1]});
                    }
                }
            }
        }
        const std::multiset<EntryKey> left = Debits();
        EXPECT_FALSE(sent.empty()) << "nothing was sent";
        int lost = 0, twice = 0;
        for (const auto& key : std::set<EntryKey>(before.begin(), before.end())) {
            const size_t n = sent.count(key) + left.count(key);
            lost += n == 0;
            twice += n > 1;
            EXPECT_EQ(n, 1u) << key.first << " / " << key.second << ": in files " << sent.count(key)
                             << "x, in the list " << left.count(key) << "x";
            if (lost + twice > 3) break;  // the first few are enough to see what went wrong
        }
        EXPECT_EQ(sent.size() + left.size(), before.size()) << "entries appeared or vanished";
    }

    std::vector<std::string> Sepa() const { return {"sepa", uri_, "--ui", "batch"}; }

    kmdta::test::FixedClock clock_;
    kmdta::test::ScratchFolder dir_{"clients"};
    std::string uri_;
    Client a_{"Rechner-A", dir_ / "a"};
    Client b_{"Rechner-B", dir_ / "b"};
};

// How many entries a collection says it took ("übernommen: N Lastschriften").
int Collected(const ProgramResult& r) {
    std::smatch m;
    const std::string out = r.Output();
    return std::regex_search(out, m, std::regex("übernommen: ([0-9]+)")) ? std::stoi(m[1]) : -1;
}

TEST_F(TwoClients, CollectingTheSameTableAtOnceTakesEachPaymentOnce) {
    constexpr int kInvoices = 300;
    MakeDatabase(kInvoices);
    const size_t waiting = Debits().size();
    // The demo's invoices again, for due dates of their own: each client checks every one
    // against the list while the other one may be storing it.
    const char* const dates[] = {"20.03.2024", "05.04.2024"};
    for (const char* date : dates) {
        SCOPED_TRACE(date);
        const std::vector<std::string> collect = {"collect",    uri_,     "--table",
                                                  "Rechnungen", "--link", "Adressen=AdresseOid",
                                                  "--date",     date};
        auto first = std::async(std::launch::async, [&] { return a_.Run(collect); });
        const ProgramResult second = b_.Run(collect);
        const ProgramResult one = first.get();
        EXPECT_EQ(one.status, 0) << one.Output();
        EXPECT_EQ(second.status, 0) << second.Output();
        EXPECT_EQ(Collected(one) + Collected(second), kInvoices) << one.Output() << "\n"
                                                                 << second.Output();
    }
    // Each invoice once per due date.
    std::multiset<std::string> payments;
    for (const auto& row : List())
        if (row.value("ZahlungsinstrumenteKz", "") == "L")
            payments.insert(row.value("Mandat", "") + "|" + row.value("ERSTZEILE", "") + "|" +
                            row.value("ZWEITZEILE", "") + "|" + row["Ausfuehrungsdatum"].dump());
    EXPECT_EQ(payments.size(), waiting + std::size(dates) * kInvoices);
    EXPECT_EQ(std::set<std::string>(payments.begin(), payments.end()).size(), payments.size())
        << "an invoice was collected twice for one date";
}

TEST_F(TwoClients, ASecondRunIsRefusedAtOnceWhileTheFirstRuns) {
    MakeDatabase(60);
    const auto before = Debits();
    const fs::path held = dir_ / "held";
    // A's run is held once its first unit is committed, just before the files are renamed.
    auto first = std::async(std::launch::async, [&] {
        return a_.Run(Sepa(), StopAtRename("KMDTA_PAUSE_AT_RENAME=" + held.string()));
    });
    for (int i = 0; i < 1200 && !fs::exists(held); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(held)) << "the first run never reached its renames";

    const ProgramResult second = b_.Run(Sepa());
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.Output().find(kRunAlreadyActive), std::string::npos) << second.Output();
    EXPECT_EQ(Written(b_), 0);

    fs::remove(held);  // A goes on
    const ProgramResult one = first.get();
    EXPECT_EQ(one.status, 0) << one.Output();
    ExpectEachSentOnce(before);
}

// Both started together, neither held: whichever comes second is refused, or finds the list
// sent; one of them sends everything, and nothing goes out twice.
TEST_F(TwoClients, TwoRunsStartedTogetherSendEachPaymentOnce) {
    MakeDatabase(300);
    const auto before = Debits();
    auto first = std::async(std::launch::async, [&] { return a_.Run(Sepa()); });
    const ProgramResult second = b_.Run(Sepa());
    const ProgramResult one = first.get();
    EXPECT_TRUE(one.status == 0 || second.status == 0) << one.Output() << "\n" << second.Output();
    for (const ProgramResult* r : {&one, &second}) {
        if (r->status == 0) continue;
        EXPECT_TRUE(r->Output().find(kRunAlreadyActive) != std::string::npos ||
                    r->Output().find("Die Liste enthält z.Zt. keine Lastschriften") !=
                        std::string::npos)
            << r->Output();
    }
    ExpectEachSentOnce(before);
}

struct Kill {
    const char* name;
    int atRename;  // the unit's renames: exchange file, note, backup copy; then the next unit
};

void PrintTo(const Kill& k, std::ostream* os) { *os << k.name; }

class KilledClient : public TwoClients, public ::testing::WithParamInterface<Kill> {};

// A client dies after a unit was committed, before all of its files got their final names.
// The other computer cannot reach those files: it refuses to run and touches nothing. The
// computer that died finishes the unit at its next start and sends the rest.
TEST_P(KilledClient, TheOtherComputerWaitsAndTheSameOneFinishes) {
    MakeDatabase(60);
    const auto before = Debits();

    const ProgramResult killed =
        a_.Run(Sepa(), StopAtRename("KMDTA_KILL_AT_RENAME=" + std::to_string(GetParam().atRename)));
    ASSERT_EQ(killed.status, -1) << "not killed: " << killed.Output();

    // The unit waits: its note still under its temporary name.
    EXPECT_EQ(Waiting(a_, "Begleitzettel"), 1);
    const auto filesOfA = a_.Snapshot();
    const nlohmann::json list = List();
    const ProgramResult other = b_.Run(Sepa());
    EXPECT_NE(other.status, 0);
    const std::string said = "Auf dem Rechner \"Rechner-A\" ist im Ordner \"" + a_.folder.string() +
                             "\" ein Zahlungslauf unterbrochen worden";
    EXPECT_NE(other.Output().find(said), std::string::npos) << other.Output();
    EXPECT_NE(other.Output().find("Es wurde nichts verändert."), std::string::npos);
    EXPECT_EQ(a_.Snapshot(), filesOfA);
    EXPECT_EQ(List(), list);
    EXPECT_EQ(Written(b_), 0);
    // Recovery there waits as well.
    const ProgramResult recovery =
        b_.Run({"recover-sepa", uri_, "--ui", "batch", "--answer", "yes"});
    EXPECT_NE(recovery.status, 0);
    EXPECT_NE(recovery.Output().find(said), std::string::npos) << recovery.Output();
    EXPECT_EQ(a_.Snapshot(), filesOfA);

    const ProgramResult again = a_.Run(Sepa());
    EXPECT_EQ(again.status, 0) << again.Output();
    ExpectEachSentOnce(before);
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledClient,
                         ::testing::Values(Kill{"BeforeAnyRename", 1},
                                           Kill{"AfterTheExchangeFile", 2},
                                           Kill{"InTheSecondUnit", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
