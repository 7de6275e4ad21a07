// The collection step on the demo's invoices, as the program runs it: `kmdta demo --entries
// N` (N invoices, and N entries waiting in the debit list), then `kmdta collect` of the
// invoices for a due date of their own, so that every one of them is checked against the
// list and the archive and collected again, as a process of its own. Prints its wall time
// and peak memory.
//
//   collect_bench [ENTRIES [RUNS]]   (default 100000 entries, 3 runs; target at 1,000,000
//                                     entries: at most 100 MB peak resident memory)
//
// Each run starts from the same copy of the demo database; best and median of the runs are
// shown. COLLECT_BENCH_BASELINE=PATH/kmdta (an older build): each run of this build is
// paired with a run of that program on a demo database made by that program (with the
// tables and indexes it knows).
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "host/BusinessDays.h"
#include "host/Variant.h"

namespace fs = std::filesystem;

namespace {

// The entries of the debit list, read straight from the file (opening it as the host does
// could change a database made by an older build).
long ListEntries(const fs::path& db) {
    sqlite3* conn = nullptr;
    long n = -1;
    if (sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const char* sql = "SELECT id FROM _kal_tables WHERE name = 'KMDTA_Lastschriften'";
        if (sqlite3_prepare_v2(conn, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const std::string count =
                "SELECT count(*) FROM \"t" + std::to_string(sqlite3_column_int64(st, 0)) + "\"";
            sqlite3_stmt* c = nullptr;
            if (sqlite3_prepare_v2(conn, count.c_str(), -1, &c, nullptr) == SQLITE_OK &&
                sqlite3_step(c) == SQLITE_ROW)
                n = static_cast<long>(sqlite3_column_int64(c, 0));
            sqlite3_finalize(c);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(conn);
    return n;
}

struct Program {
    std::string label, path;
    fs::path dir;
    long listed = 0;  // entries of the list the demo made
    std::vector<double> walls;
    long peakKb = 0;
    bool done = true;
};

}  // namespace

int main(int argc, char** argv) {
    // Options meant for the Google Benchmark programs (--benchmark_...) are ignored.
    const std::string entries = argc > 1 && argv[1][0] != '-' ? argv[1] : "100000";
    const int runs = argc > 2 && argv[2][0] != '-' ? std::max(1, std::atoi(argv[2])) : 3;
    const fs::path exe = fs::canonical("/proc/self/exe").parent_path() / "kmdta";
    const fs::path root =
        fs::temp_directory_path() / ("kmdta-collect-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);

    // A due date a month ahead that banks accept: nothing is moved.
    const host::Date today = host::Date::Today();
    const std::string due =
        host::calendar::PossibleDueDate(host::Date::FromSerial(today.serial + 30), today, true)
            .Format("dd.MM.yyyy");

    std::vector<Program> programs;
    if (const char* baseline = std::getenv("COLLECT_BENCH_BASELINE"); baseline && *baseline)
        programs.push_back({"baseline", baseline});
    programs.push_back({"collect", exe.string()});
    for (auto& p : programs) {
        p.dir = root / p.label;
        const bench::Child demo =
            bench::Run({p.path, "demo", p.dir.string(), "--entries", entries});
        if (demo.status != 0) {
            std::cerr << p.label << ": kmdta demo failed\n";
            return 1;
        }
        fs::copy_file(p.dir / "demo.kdb", p.dir / "pristine.kdb");
        p.listed = ListEntries(p.dir / "demo.kdb");
        std::printf("%s: demo database with %s invoices: %.2f s\n", p.label.c_str(),
                    entries.c_str(), demo.seconds);
    }
    for (int r = 1; r <= runs; ++r) {
        for (auto& p : programs) {
            const fs::path db = p.dir / "demo.kdb";
            fs::copy_file(p.dir / "pristine.kdb", db, fs::copy_options::overwrite_existing);
            fs::remove(p.dir / "demo.kdb-wal");
            fs::remove(p.dir / "demo.kdb-shm");
            const bench::Child run =
                bench::Run({p.path, "collect", db.string(), "--table", "Rechnungen", "--link",
                            "Adressen=AdresseOid", "--date", due});
            const long collected = ListEntries(db) - p.listed;
            std::printf(
                "%s %d: %.2f s wall, %.2f s CPU, %.1f MB peak resident memory, %ld collected, "
                "exit status %d\n",
                p.label.c_str(), r, run.seconds, run.cpuSeconds,
                static_cast<double>(run.maxRssKb) / 1024.0, collected, run.status);
            p.walls.push_back(run.seconds);
            p.peakKb = std::max(p.peakKb, run.maxRssKb);
            p.done = p.done && run.status == 0 && collected == std::stol(entries);
        }
    }
    bool done = true;
    for (auto& p : programs) {
        std::sort(p.walls.begin(), p.walls.end());
        std::printf(
            "%s: best %.2f s, median %.2f s wall; %.1f MB peak resident memory; every "
            "invoice collected: %s\n",
            p.label.c_str(), p.walls.front(), p.walls[p.walls.size() / 2],
            static_cast<double>(p.peakKb) / 1024.0, p.done ? "yes" : "NO");
        done = done && p.done;
    }
    fs::remove_all(root);
    return done ? 0 : 1;
}
