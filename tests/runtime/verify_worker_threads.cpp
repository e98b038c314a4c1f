// The worker threads a ThreadPool gets from start_worker_thread: a thread
// that cannot be sure of the memory for its thread-local state (no room for
// a malloc arena of its own) is left out, and the pool does the work on the
// threads it has, without ending the process.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <fstream>
#include <vector>

#include <orvika/thread_pool.hpp>
#include <orvika/worker_threads.hpp>

#include "tests/support/sanitizers.hpp"

namespace orvika::test {
namespace {

constexpr unsigned asked = 4;
constexpr std::size_t tasks = 10'000;

std::size_t address_space() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

struct PoolRun {
    bool exited = false;
    int threads = -1;   // the pool's, or -1
    bool every_task_once = false;
};

// A pool of `asked` worker threads made in a child under an address-space
// limit `room` bytes above what the child holds (none where room is 0),
// and run on every task.
PoolRun pool_in_a_child(std::size_t room) {
    int report[2];
    if (::pipe(report) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        std::vector<std::atomic<int>> calls(tasks);
        if (room != 0) {
            const rlimit limit{address_space() + room, RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        }
        int result[2] = {-1, 0};
        {
            ThreadPool pool(asked, &start_worker_thread);
            pool.run(tasks, [&](std::size_t i) { calls[i].fetch_add(1, std::memory_order_relaxed); });
            result[0] = static_cast<int>(pool.threads());
        }
        result[1] = 1;
        for (const std::atomic<int>& c : calls) result[1] &= c.load() == 1 ? 1 : 0;
        (void)::write(report[1], result, sizeof result);
        ::_exit(0);
    }
    ::close(report[1]);
    int result[2] = {-1, 0};
    const bool got = ::read(report[0], result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, got ? result[0] : -1, got && result[1] == 1};
}

TEST(WorkerThreads, APoolWithRoomHasEveryThreadAsked) {
    const PoolRun run = pool_in_a_child(0);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.threads, static_cast<int>(asked));
    EXPECT_TRUE(run.every_task_once);
}

// 48 MiB: room for a few threads' stacks, none for the 64 MiB an arena
// reserves.
TEST(WorkerThreads, ThreadsWithoutRoomForAnArenaAreLeftOutAndTheWorkIsDone) {
    if (under_sanitizer) GTEST_SKIP() << "a sanitizer's allocator has no malloc arenas";
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const PoolRun run = pool_in_a_child(48u << 20);
        EXPECT_TRUE(run.exited);
        EXPECT_GE(run.threads, 0);
        EXPECT_LT(run.threads, static_cast<int>(asked));
        EXPECT_TRUE(run.every_task_once);
    }
}

}  // namespace
}  // namespace orvika::test
