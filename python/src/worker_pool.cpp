#include "python/src/worker_pool.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>

#include <orvika/scenario.hpp>
#include <orvika/thread_pool.hpp>
#include <orvika/worker_threads.hpp>

namespace orvika::python {
namespace {

// Never destroyed: its threads wait on it until the process ends.
struct Pool {
    pid_t owner = getpid();
    ThreadPool threads{usable_cpus() - 1, &start_worker_thread};
};

// This process's pool. A child made by fork has none of its parent's
// threads, and may have been made while a lock was held: it makes a pool of
// its own, without taking any lock.
std::atomic<Pool*> current{nullptr};

Pool* this_process_pool() noexcept {
    Pool* p = current.load();
    while (p == nullptr || p->owner != getpid()) {
        Pool* made = new (std::nothrow) Pool;
        if (made == nullptr) return nullptr;
        if (current.compare_exchange_strong(p, made)) return made;
        delete made;
    }
    return p;
}

}  // namespace

ThreadPool* module_pool() noexcept {
    Pool* p = this_process_pool();
    return p == nullptr ? nullptr : &p->threads;
}

void run_on_threads(unsigned helpers, const std::function<void()>& task) {
    Pool* p = helpers == 0 ? nullptr : this_process_pool();
    if (p == nullptr) return task();
    const auto share = [&task](std::size_t) { task(); };
    const bool handed = p->threads.start(std::min(helpers, p->threads.threads()), share);
    // The caller always takes a share: it is the one that looks for Ctrl-C.
    task();
    if (handed) p->threads.finish();
}

}  // namespace orvika::python
