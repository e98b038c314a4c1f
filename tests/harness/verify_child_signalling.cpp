// The tests' own helpers never signal a process they do not own: a child
// that has ended and been reaped is not signalled again (its pid field then
// holds -1, which kill() takes for every process the user may signal), and a
// pid of 0 or less is refused before anything is sent.

#include <gtest/gtest.h>

#include <signal.h>

#include <stdexcept>

#include "tests/support/child_process.hpp"
#include "tests/support/signal_child.hpp"

namespace orvika::test {
namespace {

TEST(ChildSignalling, PidsThatReachOtherProcessesAreRefused) {
    for (pid_t pid : {pid_t{0}, pid_t{-1}, pid_t{-2}}) {
        SCOPED_TRACE(pid);
        // Signal 0 sends nothing even if the guard were gone: only the
        // refusal is observed.
        EXPECT_THROW(signal_child(pid, 0), std::logic_error);
    }
}

TEST(ChildSignalling, AReapedChildIsNotSignalledAgain) {
    ChildSetup setup;
    setup.program = "/bin/true";
    setup.cwd = "/";
    Child child(setup);
    const ChildResult end = child.wait(30.0);
    ASSERT_TRUE(end.exited);
    ASSERT_TRUE(child.reaped());
    EXPECT_EQ(child.pid(), -1);
    EXPECT_FALSE(child.send(0));
    EXPECT_FALSE(child.send(SIGTERM));
}

TEST(ChildSignalling, ARunningChildIsSignalled) {
    ChildSetup setup;
    setup.program = "/bin/sleep";
    setup.args = {"600"};
    setup.cwd = "/";
    Child child(setup);
    ASSERT_GT(child.pid(), 0);
    EXPECT_TRUE(child.send(SIGTERM));
    const ChildResult end = child.wait(60.0);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.signal, SIGTERM);
}

}  // namespace
}  // namespace orvika::test
