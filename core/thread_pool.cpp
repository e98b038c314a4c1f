#include <orvika/thread_pool.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace orvika {

// What the pool's threads and its callers share. A round is one caller's
// tasks: its threads join it while it is open, claim indices from `next`
// until none is left, and the caller closes it and waits until every thread
// that joined has left.
struct ThreadPool::Shared {
    std::mutex m;  // guards what follows but `next`
    std::condition_variable wake, left, began;
    Tasks tasks;
    std::size_t n = 0;
    std::atomic<std::size_t> next{0};
    std::uint64_t round = 0;
    bool open = false;      // threads may join the round
    bool serving = false;   // a caller's round is under way, open or closing
    bool stopping = false;
    unsigned running = 0;   // threads in the round
    unsigned started = 0;   // threads that have begun serving
    std::vector<std::thread> threads;
    std::vector<std::thread::id> unready;  // threads that ended at their start
};

namespace {

void claim(ThreadPool::Shared& s, std::size_t n, void (*call)(void*, std::size_t), void* context) {
    for (std::size_t i = s.next.fetch_add(1, std::memory_order_relaxed); i < n;
         i = s.next.fetch_add(1, std::memory_order_relaxed)) {
        call(context, i);
    }
}

// Runs on each of the pool's threads for its whole life.
void serve(void* argument, bool ready) {
    auto& s = *static_cast<ThreadPool::Shared*>(argument);
    std::unique_lock lock(s.m);
    if (!ready) {
        s.unready.push_back(std::this_thread::get_id());  // within the capacity reserved
        s.began.notify_all();
        return;
    }
    std::uint64_t seen = s.round;
    ++s.started;
    s.began.notify_all();
    for (;;) {
        s.wake.wait(lock, [&] { return s.stopping || (s.open && s.round != seen); });
        if (s.stopping) return;
        seen = s.round;
        ++s.running;
        const std::size_t n = s.n;
        const auto call = s.tasks.call;
        void* const context = s.tasks.context;
        lock.unlock();
        claim(s, n, call, context);
        lock.lock();
        if (--s.running == 0) s.left.notify_all();
    }
}

}  // namespace

ThreadPool::ThreadPool(unsigned threads, StartThread start_thread) noexcept
    : shared_(new (std::nothrow) Shared) {
    if (!shared_) return;
    Shared& s = *shared_;
    try {
        s.threads.reserve(threads);
        s.unready.reserve(threads);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (unsigned k = 0; k < threads; ++k) {
        try {
            s.threads.push_back(start_thread != nullptr ? start_thread(&serve, &s)
                                                        : std::thread(&serve, &s, true));
        } catch (const std::exception&) {
            // Fewer threads: the work is the same, only slower.
            break;
        }
    }
    std::unique_lock lock(s.m);
    s.began.wait(lock, [&] { return s.started + s.unready.size() == s.threads.size(); });
    // Fewer threads here too; those that ended are joined and left out.
    for (const std::thread::id gone : s.unready) {
        for (std::size_t k = 0; k < s.threads.size(); ++k) {
            if (s.threads[k].get_id() != gone) continue;
            s.threads[k].join();
            s.threads.erase(s.threads.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    }
}

ThreadPool::~ThreadPool() {
    if (!shared_) return;
    {
        std::lock_guard lock(shared_->m);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    for (std::thread& thread : shared_->threads) thread.join();
}

unsigned ThreadPool::threads() const noexcept {
    return shared_ ? static_cast<unsigned>(shared_->threads.size()) : 0u;
}

bool ThreadPool::start_tasks(std::size_t n, Tasks tasks) noexcept {
    if (!shared_ || shared_->threads.empty()) return false;
    Shared& s = *shared_;
    {
        std::lock_guard lock(s.m);
        if (s.serving) return false;
        s.serving = true;
        s.tasks = tasks;
        s.n = n;
        s.next.store(0, std::memory_order_relaxed);
        s.open = true;
        ++s.round;
    }
    s.wake.notify_all();
    return true;
}

void ThreadPool::finish() noexcept {
    if (!shared_) return;
    Shared& s = *shared_;
    std::unique_lock lock(s.m);
    if (!s.serving) return;
    const std::size_t n = s.n;
    const Tasks tasks = s.tasks;
    lock.unlock();
    claim(s, n, tasks.call, tasks.context);
    lock.lock();
    s.open = false;
    s.left.wait(lock, [&] { return s.running == 0; });
    s.serving = false;
}

void ThreadPool::run_tasks(std::size_t n, Tasks tasks) noexcept {
    if (n > 1 && start_tasks(n, tasks)) return finish();
    for (std::size_t i = 0; i < n; ++i) tasks.call(tasks.context, i);
}

}  // namespace orvika
