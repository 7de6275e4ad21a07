/*
 * Starts a program with posix_spawnp, with its input from /dev/null and its output and errors on
 * two close-on-exec pipes. The parent closes its write ends, reads both pipes until each ends,
 * then waits for the exit status. RunKmdta puts this build's kmdta binary in front of the
 * arguments.
 */
#include "support/Program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

// Passed on to the child, so variables changed through ScopedEnv reach the programs a test starts.
extern char** environ;

namespace kmdta::test {
namespace {

// A pipe whose ends are closed on exec; the child gets copies of the write end only.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // If pipe2 fails, both ends are -1, which RunProgram checks through the read end.
        if (::pipe2(fd, O_CLOEXEC) != 0) fd[0] = fd[1] = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() { Close(fd[0]); }
    void CloseWrite() { Close(fd[1]); }
    static void Close(int& f) {
        if (f >= 0) ::close(f);
        f = -1;
    }
};

// Reads both pipes to their ends, whichever the program writes first.
void Drain(Pipe& out, Pipe& err, ProgramResult& r) {
    std::array<char, 4096> buf;
    // Polling both pipes keeps a program that fills one pipe from blocking while the other is
    // being read.
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed end is set to -1, which poll ignores. At end of input poll reports it and
            // read returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
            if (n > 0)
                sinks[i]->append(buf.data(), static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                fds[i].fd = -1;
        }
    }
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
    ProgramResult r;
    if (argv.empty()) return r;
    Pipe out, err;
    if (out.fd[0] < 0 || err.fd[0] < 0) {
        r.err = "pipe: " + std::string(std::strerror(errno));
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 onto 1 and 2 gives the child copies without close-on-exec, while the original pipe ends
    // close on exec.
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without closing its own write ends, the parent would never see end of input and Drain would
    // block forever.
    out.CloseWrite();
    err.CloseWrite();
    if (rc != 0) {
        // posix_spawnp returns its error code rather than setting errno.
        r.err = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return r;
    }
    Drain(out, err, r);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Example: a program killed by SIGKILL is not WIFEXITED, so its status is -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string KmdtaProgram() { return KMDTA_BINARY_DIR "/kmdta"; }

ProgramResult RunKmdta(std::vector<std::string> args, const ProgramOptions& options) {
    // args is taken by value, so inserting the program name leaves the caller's vector unchanged.
    args.insert(args.begin(), KmdtaProgram());
    return RunProgram(args, options);
}

}  // namespace kmdta::test
