#pragma once
// Worker threads for a ThreadPool that leave the process's signals to the
// threads that handle them: the console program's record workers and the
// Python module's threads. Part of the library orvika::worker_threads, which
// sits above the core (it sets process state the core never touches).
//
// Contract: start_worker_thread starts a thread that blocks every signal but
// the processor faults of its own work (SIGSEGV, SIGBUS, SIGILL, SIGFPE), so
// that a stop from outside is taken by a thread of the caller's; that runs on
// an alternate signal stack of its own (64 KiB, where there is memory for
// it), so that a fault handler installed for one runs even when the thread
// has overflowed its stack; that computes under round-to-nearest; and that
// holds the thread-local state of every library loaded before it started,
// allocated before body(argument, true) is called, so that no later access
// of it can fail for want of memory. A thread that could not be sure of that
// memory calls body(argument, false) instead, having touched none of it, and
// the body should return at once. Throws std::system_error where no thread
// can be started; the caller's signal mask is as it was in any case.

#include <thread>

namespace orvika {

std::thread start_worker_thread(void (*body)(void* argument, bool ready), void* argument);

}  // namespace orvika
