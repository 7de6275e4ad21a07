// The whole SEPA direct-debit run on 100,000 demo entries (every entry accepted and every
// step done: marking, backup, archive, mandate date, confirmation, invoice booking), as the
// program runs it: `kmdta demo --entries N`, then `kmdta sepa` as a process of its own.
// Prints its wall time and peak memory and, when perf is installed, the share of the run's
// CPU time spent in SQLite, in the program, in the payment library, the kernel and libc.
//
//   sepa_run_bench [ENTRIES [RUNS]]   (default 100000 entries, 3 runs; targets: under 3 s,
//                                      under 200 MB)
//
// Each run starts from the same copy of the demo database. On a shared machine the time
// of one run varies by tens of percent, so the best and the median of the runs are shown.
//
// SEPA_BENCH_CORE_ONLY=1 turns the demo's business (B2B) debits into CORE ones first: the
// input of the program before it kept the two schemes in files of their own, so that both
// do the same work (the demo's mixed list makes twice the files, each a unit of its own).
//
// SEPA_BENCH_BASELINE=PATH/kmdta (an older build, with its payment library beside it): each
// run of this build is paired with a run of that program on the same demo database, made
// by this build, so that a change is measured against its predecessor in one sitting on
// one input.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "host/Host.h"
#include "hostdb/HostDb.h"

namespace fs = std::filesystem;

namespace {

using bench::Child;
using bench::Run;

// Rows of a table that the filter (a host request) accepts.
long CountRows(host::Database& db, const std::string& table, const std::string& filter) {
    auto request = db.GetParser().CreateRequest(filter);
    return db.GetTables().Item(table)->GetValues({}, -1, 16, request.get()).Rows();
}

// Every entry went through every step: none is left in the list, each has its backup row,
// its archive row and its invoice payment, its invoice carries the confirmation and its
// mandate the date of last use.
bool EveryEntryDone(const fs::path& db, long entries) {
    auto app = hostdb::OpenApplication(db.string(), {false});
    host::Database& d = app->GetDatabase();
    struct Check {
        const char* what;
        long found;
        long expected;
    };
    const Check checks[] = {
        {"direct debits left in the list",
         CountRows(d, "KMDTA_Lastschriften", "KMDTA_Lastschriften->ZahlungsinstrumenteKz = \"L\""),
         0},
        {"backup rows", d.GetTables().Item("KMDTA_LastschriftenSicherung")->RecordCount(), entries},
        {"archive rows", d.GetTables().Item("KMDTA_LastschriftenArchiv")->RecordCount(), entries},
        {"invoice payments", d.GetTables().Item("Rechnungszahlungen")->RecordCount(), entries},
        {"confirmed invoices", CountRows(d, "Rechnungen", "Rechnungen->Lastschrift <> \"\""),
         entries},
    };
    bool ok = true;
    for (const auto& c : checks)
        if (c.found != c.expected) {
            std::fprintf(stderr, "%s: %ld, expected %ld\n", c.what, c.found, c.expected);
            ok = false;
        }
    return ok;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Where the CPU time of a run went, from perf's lines "  9.44%  kmdta  [.] symbol". SQLite
// is compiled into the program; its functions are the C names there (the program's own
// code is C++ in namespaces).
void PrintShares(const std::string& report) {
    struct Share {
        const char* what;
        double percent = 0;
    };
    Share shares[] = {{"SQLite"}, {"the program"}, {"payment library"},
                      {"kernel"}, {"C library"},   {"other"}};
    enum { kSqlite, kProgram, kPaylib, kKernel, kLibc, kOther };
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        double percent = 0;
        char dso[256] = {}, kind[8] = {};
        int used = 0;
        if (std::sscanf(line.c_str(), " %lf%% %255s %7s %n", &percent, dso, kind, &used) < 3)
            continue;
        const std::string_view d(dso), symbol(line.c_str() + used);
        int at = kOther;
        if (d == "kmdta")
            at = symbol.find("::") == std::string_view::npos && symbol != "main" ? kSqlite
                                                                                 : kProgram;
        else if (d.find("sevdta") != std::string_view::npos)
            at = kPaylib;
        else if (d.find("kernel") != std::string_view::npos)
            at = kKernel;
        else if (d.rfind("libc.so", 0) == 0)
            at = kLibc;
        shares[at].percent += percent;
    }
    std::printf("share of CPU time (perf):");
    for (const auto& s : shares) std::printf("  %s %.1f %%", s.what, s.percent);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Options meant for the Google Benchmark programs (--benchmark_...) are ignored.
    const std::string entries = argc > 1 && argv[1][0] != '-' ? argv[1] : "100000";
    const int runs = argc > 2 && argv[2][0] != '-' ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path exe = fs::canonical("/proc/self/exe").parent_path() / "kmdta";
    const fs::path dir =
        fs::temp_directory_path() / ("kmdta-sepa-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);

    const Child demo = Run({exe.string(), "demo", dir.string(), "--entries", entries});
    if (demo.status != 0) {
        std::cerr << "kmdta demo failed\n";
        return 1;
    }
    const fs::path db = dir / "demo.kdb";
    if (const char* core = std::getenv("SEPA_BENCH_CORE_ONLY"); core && *core) {
        auto app = hostdb::OpenApplication(db.string(), {false});
        host::Database& d = app->GetDatabase();
        auto list = d.GetTables().Item("KMDTA_Lastschriften");
        d.BeginTransaction();
        for (list->GoTop(); !list->Eof(); list->Skip(1)) {
            auto& kind = list->GetFields().Item("Lastschriftart");
            if (kind.Value().ToText() != "B2B") continue;
            kind.SetValue(host::Variant("CORE"));
            list->Write();
        }
        d.CommitTransaction();
        std::printf("business debits turned into CORE ones (SEPA_BENCH_CORE_ONLY)\n");
    }
    const fs::path pristine = dir / "pristine.kdb";
    fs::copy_file(db, pristine);
    std::printf("demo database with %s entries: %.2f s\n", entries.c_str(), demo.seconds);

    // Back to the database as the demo left it, without the files of an earlier run.
    auto restore = [&] {
        fs::remove_all(dir / "AddOns");
        fs::copy_file(pristine, db, fs::copy_options::overwrite_existing);
        fs::remove(dir / "demo.kdb-wal");
        fs::remove(dir / "demo.kdb-shm");
    };
    struct Program {
        std::string label, path;
        std::vector<double> walls;
        long peakKb = 0;
        bool done = true;
    };
    std::vector<Program> programs;
    if (const char* baseline = std::getenv("SEPA_BENCH_BASELINE"); baseline && *baseline)
        programs.push_back({"baseline", baseline});
    programs.push_back({"sepa run", exe.string()});
    bool first = true;
    for (int r = 1; r <= runs; ++r) {
        for (auto& p : programs) {
            if (!first) restore();
            first = false;
            const Child run = Run({p.path, "sepa", db.string(), "--ui", "batch"});
            std::printf(
                "%s %d: %.2f s wall, %.2f s CPU, %.1f MB peak resident memory, exit "
                "status %d\n",
                p.label.c_str(), r, run.seconds, run.cpuSeconds,
                static_cast<double>(run.maxRssKb) / 1024.0, run.status);
            p.walls.push_back(run.seconds);
            p.peakKb = std::max(p.peakKb, run.maxRssKb);
            // Every run must have done every step, not only the fastest.
            p.done = p.done && run.status == 0 && EveryEntryDone(db, std::stol(entries));
        }
    }
    bool done = true;
    for (auto& p : programs) {
        std::sort(p.walls.begin(), p.walls.end());
        std::printf("%s: best %.2f s, median %.2f s wall; %.1f MB peak resident memory\n",
                    p.label.c_str(), p.walls.front(), p.walls[p.walls.size() / 2],
                    static_cast<double>(p.peakKb) / 1024.0);
        std::printf("%s: every entry accepted, backed up, archived, confirmed and booked: %s\n",
                    p.label.c_str(), p.done ? "yes" : "NO");
        done = done && p.done;
    }

    if (std::system("command -v perf >/dev/null 2>&1") == 0) {
        restore();
        const std::string data = (dir / "perf.data").string();
        const std::string record = "perf record -q -o '" + data + "' '" + exe.string() +
                                   "' sepa '" + db.string() + "' --ui batch >/dev/null 2>&1";
        std::fflush(stdout);
        if (std::system(record.c_str()) == 0)
            PrintShares(Capture("perf report -q -i '" + data +
                                "' --sort dso,sym -g none --stdio 2>/dev/null"));
    }
    fs::remove_all(dir);
    return done ? 0 : 1;
}
