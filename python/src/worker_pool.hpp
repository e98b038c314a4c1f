#pragma once
// Threads kept from call to call. Starting a thread costs 50 to 100 us on a
// virtual machine, as much as a few thousand scenarios' work, and a call on
// every CPU would start a dozen: the pool starts each thread once, the first
// time a call asks for that many.
//
// Contract: run_on_threads(helpers, task) calls task() on the calling thread
// and on up to `helpers` other threads at once, and returns once every call
// of it has returned. Fewer helpers take part where threads cannot be
// started, or where the pool is busy with another caller's work (then the
// call starts threads of its own, as many as it can); task must share its
// work among however many run it. The pool's threads block every signal but
// the processor faults, so that the interpreter's main thread receives
// them, and a child process made by fork starts a pool of its own.

#include <functional>

namespace orvika::python {

void run_on_threads(unsigned helpers, const std::function<void()>& task);

}  // namespace orvika::python
