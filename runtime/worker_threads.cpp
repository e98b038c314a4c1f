#include <orvika/worker_threads.hpp>

#include <cfenv>
#include <csignal>
#include <cstddef>
#include <link.h>
#include <pthread.h>

#include "runtime/thread_signal_stack.hpp"

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__aarch64__))
struct orvika_tls_index {
    unsigned long module;
    unsigned long offset;
};
extern "C" void* __tls_get_addr(orvika_tls_index* index);
#define ORVIKA_TOUCH_TLS 1
#endif

namespace orvika {
namespace {

// The signals a worker takes: the processor faults of its own work. Every
// other signal goes to the caller's threads. Blocked in the starting thread
// around the start, so that the new thread has them blocked from its first
// instruction.
sigset_t all_but_faults() {
    sigset_t set;
    sigfillset(&set);
    for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigdelset(&set, fault);
    return set;
}

// glibc allocates a thread's block of a library loaded with dlopen (the
// Python module and what it needs) at the thread's first access of it, and
// ends the process where malloc fails then. Each block is taken here, while
// the pool is made, and not in the middle of a call under a memory limit.
void touch_thread_locals() {
#if ORVIKA_TOUCH_TLS
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_tls_modid != 0) {
                orvika_tls_index index{static_cast<unsigned long>(info->dlpi_tls_modid), 0};
                (void)__tls_get_addr(&index);
            }
            return 0;
        },
        nullptr);
#endif
}

struct Start {
    void (*body)(void*);
    void* argument;
    void operator()() const {
        // The results are the library's bits only under round-to-nearest.
        std::fesetround(FE_TONEAREST);
        touch_thread_locals();
        const ThreadSignalStack fault_stack;
        body(argument);
    }
};

}  // namespace

std::thread start_worker_thread(void (*body)(void* argument), void* argument) {
    const sigset_t blocked = all_but_faults();
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    struct Restore {
        const sigset_t& mask;
        ~Restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previous};
    return std::thread(Start{body, argument});
}

}  // namespace orvika
