#pragma once
// The module's threads: one ThreadPool kept from call to call, made at the
// first call that asks for more than one thread (a child made by fork makes
// its own at its first such call). Starting a thread costs 50 to 100 us on a
// virtual machine, as much as a few thousand scenarios' work, so they are
// kept; but a process that never asks for threads starts none, and so does
// not hold their stacks and malloc arenas (64 MiB of address space each).
// A thread takes its thread-local state as the pool is made; one that cannot
// be started, or cannot be sure of the memory for that state, is left out,
// and the pool has fewer (down to none: the caller's thread alone).
//
// Contract: run_on_threads(helpers, task) calls task() on the calling thread
// and on up to `helpers` of the pool's threads at once (no more than the
// pool has: one for each usable CPU but the caller's), and returns once every
// call of it has returned; task must share its work among however many run
// it. With no helpers asked it makes no pool. Where the pool serves another
// caller's call, the caller's thread runs it alone. The threads block every
// signal but the processor faults (orvika/worker_threads.hpp), so that the
// interpreter's main thread receives them.

#include <functional>

#include <orvika/thread_pool.hpp>

namespace orvika::python {

void run_on_threads(unsigned helpers, const std::function<void()>& task);

// The pool itself, made where there is none, for the core's calls that take
// one (null where it cannot be had). Ask only for a call on threads.
ThreadPool* module_pool() noexcept;

}  // namespace orvika::python
