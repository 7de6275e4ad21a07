// A program run as a process of its own, as a user runs it: its wall time, CPU time and
// peak memory. Its output goes to /dev/null unless BENCH_VERBOSE (or SEPA_BENCH_VERBOSE) is set.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct Child {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system, all threads
    long maxRssKb = 0;
};

inline Child Run(const std::vector<std::string>& args) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::getenv("BENCH_VERBOSE") && !std::getenv("SEPA_BENCH_VERBOSE")) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
        }
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
    Child c;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    c.maxRssKb = usage.ru_maxrss;
    auto secs = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    c.cpuSeconds = secs(usage.ru_utime) + secs(usage.ru_stime);
    return c;
}

}  // namespace bench
