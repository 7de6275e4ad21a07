// One exchange file of 100,000 direct debits through the flat interface of the payment
// library: checks, conversion, XML and the complete write to disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sevDTA30.h"

namespace {

// PAYLIB_BENCH_DEBITS=N writes N instead (bench/scale.sh: the floor of a run of N entries).
const int kDebits = [] {
    // A value that is missing, not a number or not above zero falls back to 100,000 debits.
    const char* n = std::getenv("PAYLIB_BENCH_DEBITS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 100000;
}();

struct Debit {
    std::string amount, name, iban, mandate;
};

// Valid German IBANs with varying account numbers (check digits computed).
std::string Iban(int n) {
    // Eight fixed digits and a ten-digit zero-padded account number make 18 characters plus the
    // terminator.
    char bban[19];
    std::snprintf(bban, sizeof bban, "12030000%010d", n);
    // MOD 97-10 over BBAN + "DE00" ("131400").
    int r = 0;
    // The remainder is taken digit by digit, so the 24-digit number never has to fit in an int.
    for (const char* p = bban; *p; ++p) r = (r * 10 + (*p - '0')) % 97;
    for (const char* p = "131400"; *p; ++p) r = (r * 10 + (*p - '0')) % 97;
    char iban[32];
    // r ranges over 0 to 96, so the check digits run from 02 to 98 and %02d keeps them two wide.
    std::snprintf(iban, sizeof iban, "DE%02d%s", 98 - r, bban);
    return iban;
}

std::vector<Debit> Debits() {
    std::vector<Debit> d;
    d.reserve(kDebits);
    // Amounts cycle through 1 to 500 with cents 10 to 99, so i = 0 gives "1.10" and i = 499 gives
    // "500.59".
    for (int i = 0; i < kDebits; ++i)
        d.push_back({std::to_string(1 + i % 500) + "." + std::to_string(10 + i % 90),
                     "Mitglied Müller-Lüdenscheidt " + std::to_string(i), Iban(i),
                     "MANDAT-" + std::to_string(i)});
    return d;
}

void BM_DirectDebitFile100k(benchmark::State& state) {
    // The debits are built once, outside the timed loop, so only the library calls are measured.
    const auto debits = Debits();
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("paylib-bench-" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/Lastschriften.xml";
    // Each iteration initialises the library, writes the whole file over the same path and closes
    // everything again.
    for (auto _ : state) {
        const int32_t init = sevDTA_Init("");
        const int32_t h = sevSEPA_CreateFile(file.c_str(), -1);
        if (sevSEPA_FileInit(h, "L", "Verein Sonnenschein", "Verein Sonnenschein",
                             "DE89370400440532013000", "COBADEFFXXX", "", "01.03.2027", 0, 1,
                             "DE98ZZZ09999999999") != 0) {
            state.SkipWithError("group refused");
            break;
        }
        for (const auto& d : debits) {
            if (sevSEPA_FileAddRec(h, "", d.amount.c_str(), d.name.c_str(), d.iban.c_str(),
                                   "BYLADEM1001", "Mitgliedsbeitrag 2027, Abteilung Turnen",
                                   d.mandate.c_str(), "01.02.2020") != 0) {
                state.SkipWithError("record refused");
                // This leaves only the record loop, so the file is still ended and closed.
                break;
            }
        }
        if (sevSEPA_FileEnd(h) != 0) state.SkipWithError("file not written");
        sevSEPA_CloseFile(h);
        sevDTA_Close(init);
    }
    // kIsRate divides by the elapsed time, so this is debits per second over all iterations.
    state.counters["debits/s"] =
        benchmark::Counter(static_cast<double>(kDebits) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    // The size is that of the file from the last iteration.
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DirectDebitFile100k)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
