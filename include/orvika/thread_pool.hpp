#pragma once
// ThreadPool: threads kept for the work of many calls, the one executor of
// the library (the batch API, the maps, the record workers and the Python
// module run on it).
//
// Contract: a pool starts its threads when it is made and waits until each
// has begun, so that a thread's own start-up (its stack, its thread-local
// state) is done before the constructor returns. Where the system has not the
// memory or the threads for all of them, it has fewer, down to none: nothing
// throws. run(n, task) calls task(i) exactly once for every i in [0, n), on
// the caller's thread and the pool's at once, and returns when every call has
// returned. Which thread runs which i, and in what order, is not specified:
// a task whose effects depend on i alone gives the same results on any
// number of threads. A pool serves one caller at a time; a run that finds it
// serving another caller calls every task(i) on its own thread. start(n,
// task) hands the tasks to the pool's threads and returns at once; the same
// caller's finish() then calls on its own thread each task(i) that no pool
// thread has begun, and returns when every call has returned. A task must
// not throw.
//
// The pool only runs work: it sets no signal mask, no alternate stack and no
// rounding mode. A thread is started by `start_thread` where one is given
// (the program's layer gives threads that take no signal meant for the
// process, orvika/worker_threads.hpp), else as a plain std::thread. A thread
// so started that cannot take what it needs says so to the pool (body's
// `ready` false) and ends; the pool goes on without it.

#include <cstddef>
#include <memory>
#include <thread>
#include <type_traits>

namespace orvika {

class ThreadPool {
public:
    // Run once by each thread: its whole work where `ready`, else the note
    // that it ends without working.
    using Body = void (*)(void* argument, bool ready);
    // Starts a thread that runs body(argument, ready) once its own start-up
    // is over; throws std::system_error or std::bad_alloc where it cannot.
    using StartThread = std::thread (*)(Body body, void* argument);

    explicit ThreadPool(unsigned threads, StartThread start_thread = nullptr) noexcept;
    ~ThreadPool();  // finishes the work under way, then ends the threads
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // The threads the pool has, the caller's not counted.
    unsigned threads() const noexcept;

    template <class Task>
    void run(std::size_t n, Task&& task) noexcept {
        run_tasks(n, {&call<std::remove_reference_t<Task>>, context_of(task)});
    }

    // True when the tasks are handed out; `task` must then live until the
    // caller's finish() returns. False, with nothing handed out, where the
    // pool has no threads or serves another caller.
    template <class Task>
    bool start(std::size_t n, Task& task) noexcept {
        return start_tasks(n, {&call<Task>, context_of(task)});
    }
    void finish() noexcept;

    struct Shared;

private:
    struct Tasks {
        void (*call)(void* context, std::size_t i) = nullptr;
        void* context = nullptr;
    };
    template <class Task>
    static void call(void* context, std::size_t i) {
        (*static_cast<Task*>(context))(i);
    }
    template <class Task>
    static void* context_of(Task& task) noexcept {
        return const_cast<void*>(static_cast<const void*>(std::addressof(task)));
    }
    void run_tasks(std::size_t n, Tasks tasks) noexcept;
    bool start_tasks(std::size_t n, Tasks tasks) noexcept;

    std::unique_ptr<Shared> shared_;
};

}  // namespace orvika
