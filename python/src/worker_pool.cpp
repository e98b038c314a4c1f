#include "python/src/worker_pool.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvika::python {
namespace {

// Never destroyed: its threads wait on it until the process ends.
struct Pool {
    pid_t owner = getpid();
    std::mutex busy;  // one caller's work at a time; its holder alone starts threads
    unsigned threads = 0;

    std::mutex m;  // guards what follows
    std::condition_variable wake, done;
    const std::function<void()>* task = nullptr;
    std::uint64_t round = 0;  // each caller's work is a round: a thread takes part once
    unsigned tickets = 0;     // threads that may still join this round
    unsigned running = 0;     // threads in the task now
};

// `seen`: the round when the thread was started, before the one it joins.
void serve(Pool& p, std::uint64_t seen) {
    std::unique_lock lock(p.m);
    for (;;) {
        p.wake.wait(lock, [&] { return p.round != seen && p.tickets > 0; });
        seen = p.round;
        --p.tickets;
        ++p.running;
        const std::function<void()>& task = *p.task;
        lock.unlock();
        task();
        lock.lock();
        if (--p.running == 0) p.done.notify_all();
    }
}

// A thread that blocks every signal but the processor faults of its own
// work, so that the others go to the interpreter's threads, which handle
// them. Only the holder of `busy` starts threads and moves the round, so it
// reads the round unlocked.
bool start_thread(Pool& p) {
    sigset_t all, old;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigdelset(&all, fault);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    bool started = true;
    try {
        std::thread(serve, std::ref(p), p.round).detach();
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

// This process's pool. A child made by fork has none of its parent's
// threads, and may have been made while a lock was held: it makes a pool of
// its own, without taking any lock.
std::atomic<Pool*> current{nullptr};

Pool& this_process_pool() {
    Pool* p = current.load();
    while (p == nullptr || p->owner != getpid()) {
        auto made = std::make_unique<Pool>();
        if (current.compare_exchange_weak(p, made.get())) return *made.release();
    }
    return *p;
}

// Threads of the call's own, where the pool is another caller's.
void run_on_own_threads(unsigned helpers, const std::function<void()>& task) {
    std::vector<std::jthread> own;
    try {
        for (unsigned k = 0; k < helpers; ++k) own.emplace_back(task);
    } catch (const std::system_error&) {
        // Fewer threads: the ones running share the work.
    }
    task();
}

}  // namespace

void run_on_threads(unsigned helpers, const std::function<void()>& task) {
    if (helpers == 0) return task();
    Pool& p = this_process_pool();
    std::unique_lock busy(p.busy, std::try_to_lock);
    if (!busy.owns_lock()) return run_on_own_threads(helpers, task);
    while (p.threads < helpers && start_thread(p)) ++p.threads;
    {
        std::lock_guard lock(p.m);
        p.task = &task;
        p.tickets = std::min(helpers, p.threads);
        ++p.round;
    }
    p.wake.notify_all();
    task();
    std::unique_lock lock(p.m);
    // A thread not yet woken is not waited for: the work is shared, and
    // whoever ran has done it.
    p.tickets = 0;
    p.done.wait(lock, [&] { return p.running == 0; });
}

}  // namespace orvika::python
