#pragma once
// The module's threads: one ThreadPool kept from call to call, made when the
// module is imported (a child made by fork makes its own at its first call).
// Starting a thread costs 50 to 100 us on a virtual machine, as much as a few
// thousand scenarios' work; and a thread made at import holds its stack and
// thread-local state before the caller's arrays take the memory, so that a
// call under a memory limit cannot fail in a thread's start-up.
//
// Contract: run_on_threads(helpers, task) calls task() on the calling thread
// and on up to `helpers` of the pool's threads at once (no more than the
// pool has: one for each usable CPU but the caller's), and returns once every
// call of it has returned; task must share its work among however many run
// it. Where the pool serves another caller's call, the caller's thread runs
// it alone. The threads block every signal but the processor faults
// (orvika/worker_threads.hpp), so that the interpreter's main thread
// receives them.

#include <functional>

#include <orvika/thread_pool.hpp>

namespace orvika::python {

// Makes this process's pool, where it has none.
void make_pool() noexcept;

void run_on_threads(unsigned helpers, const std::function<void()>& task);

// The pool itself, for the core's calls that take one (null where it cannot
// be had).
ThreadPool* module_pool() noexcept;

}  // namespace orvika::python
