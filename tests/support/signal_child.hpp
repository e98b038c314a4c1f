#pragma once
// The one way a test signals a process: a child it started and has not yet
// reaped. kill() with a pid of 0 signals the test's own process group and
// with -1 every process the user may signal (as root, the CI runner and the
// shell among them), so such a pid is refused with an exception, which fails
// the test that asked, and nothing is sent.

#include <signal.h>
#include <sys/types.h>

#include <stdexcept>
#include <string>

namespace orvika::test {

inline void signal_child(pid_t pid, int sig) {
    if (pid <= 0)
        throw std::logic_error("refused to send signal " + std::to_string(sig) + " to pid " +
                               std::to_string(pid) + ": that is no child of this test");
    ::kill(pid, sig);
}

}  // namespace orvika::test
