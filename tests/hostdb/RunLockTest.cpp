// One payment run per database, from any computer: on a server the database holds the run
// lock itself, for the connection that took it, and lets it go when that program ends,
// also when it is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "HostFixture.h"

namespace hostdb::test {
namespace {

class RunLockTest : public HostFixture {
protected:
    // The server lets a lock go once it has seen the connection end, a moment after.
    bool EventuallyTakesTheLock() {
        for (int i = 0; i < 100; ++i) {
            if (Db().TryLockRuns()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

TEST_P(RunLockTest, OneProgramHoldsTheRunLockUntilItLetsGoOrEnds) {
    auto other = OpenApplication(file_, {true});
    ASSERT_TRUE(Db().TryLockRuns());
    // A file has no lock of its own here: the add-on's lock file beside it serves.
    EXPECT_EQ(other->GetDatabase().TryLockRuns(), !OnServer());
    Db().UnlockRuns();
    EXPECT_TRUE(other->GetDatabase().TryLockRuns());
    other.reset();  // its connection ends: the lock with it
    EXPECT_TRUE(EventuallyTakesTheLock());
}

TEST_P(RunLockTest, AKilledProgramsLockEndsWithItsConnection) {
    if (!OnServer()) GTEST_SKIP() << "a file's run lock is the add-on's lock file";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto app = OpenApplication(file_, {true});
        const char taken = app->GetDatabase().TryLockRuns() ? '1' : '0';
        (void)!::write(ready[1], &taken, 1);
        ::pause();  // killed here, in the middle of its "run"
        ::_exit(0);
    }
    char taken = 0;
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, '1');
    EXPECT_FALSE(Db().TryLockRuns());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(EventuallyTakesTheLock()) << "the server kept the lock of a program that died";
    ::close(ready[0]);
    ::close(ready[1]);
}

INSTANTIATE_TEST_SUITE_P(Engines, RunLockTest, kmdta::test::kAllEngines, kmdta::test::EngineName);

}  // namespace
}  // namespace hostdb::test
