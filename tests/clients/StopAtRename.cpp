// Preloaded into a kmdta process (LD_PRELOAD) to stop it at a chosen moment of a payment
// run: when a unit's files get their final names, after the commit that transmits their
// entries. Only renames out of a unit's temporary folder (".kmdta-part-...") count; they
// all go through renameat2 (a file system without its no-replace flag falls back to rename
// after a first call of it).
//   KMDTA_KILL_AT_RENAME=n    the process kills itself (SIGKILL) just before the n-th such
//                             rename, as a power cut or a kill would strike it there
//   KMDTA_PAUSE_AT_RENAME=F   before the first such rename the process creates the file F
//                             and waits until someone removes it (at most a minute)
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool OfAUnit(const char* from) { return from && std::strstr(from, "/.kmdta-part-") != nullptr; }

int gRenames = 0;

void StopHere() {
    ++gRenames;
    if (const char* at = std::getenv("KMDTA_KILL_AT_RENAME"); at && std::atoi(at) == gRenames)
        ::raise(SIGKILL);
    const char* pause = std::getenv("KMDTA_PAUSE_AT_RENAME");
    if (!pause || !*pause || gRenames != 1) return;
    const int fd = ::open(pause, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    for (int i = 0; i < 3000 && ::access(pause, F_OK) == 0; ++i) ::usleep(20000);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int renameat2(int olddirfd, const char* from,
                                                                int newdirfd, const char* to,
                                                                unsigned int flags) {
    using Fn = int (*)(int, const char*, int, const char*, unsigned int);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "renameat2"));
    if (OfAUnit(from)) StopHere();
    return real(olddirfd, from, newdirfd, to, flags);
}
