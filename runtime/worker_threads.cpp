#include <orvika/worker_threads.hpp>

#include <cfenv>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <link.h>
#include <malloc.h>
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

#if ORVIKA_TOUCH_TLS

// glibc allocates a thread's block of a library loaded with dlopen (the
// Python module's libstdc++, numpy's) with malloc at the thread's first
// access of it, and ends the process ("cannot allocate memory for
// thread-local data: ABORT") where malloc fails then. So each block is taken
// while the thread starts, and only once the memory for it is known to be
// there: the thread first takes blocks of the very sizes glibc will ask for
// and gives them back, and glibc's requests then come from the thread's own
// cache and arena, which need no more address space. A thread whose
// allocations come straight from mmap has no arena of its own (there was no
// room to reserve one): a later request could fail, so it takes no block and
// tells the body it is not ready.

// What glibc's malloc asks for a module's block: its size, plus its
// alignment where that is more than malloc's.
struct TlsRequests {
    static constexpr std::size_t most = 64;
    std::size_t size[most];
    std::size_t count = 0;
};

TlsRequests tls_requests() {
    TlsRequests requests;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& r = *static_cast<TlsRequests*>(data);
            if (info->dlpi_tls_modid == 0 || r.count == TlsRequests::most) return 0;
            for (int k = 0; k < info->dlpi_phnum; ++k) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[k];
                if (ph.p_type != PT_TLS) continue;
                const bool aligned = ph.p_align <= alignof(std::max_align_t);
                r.size[r.count++] = ph.p_memsz + (aligned ? 0 : ph.p_align);
            }
            return 0;
        },
        &requests);
    return requests;
}

// A byte that comes straight from mmap has a page of its own; from an arena,
// a chunk of a few words.
bool mapped_alone(void* byte) { return ::malloc_usable_size(byte) >= 1024; }

bool memory_for_thread_locals() {
    void* first = std::malloc(1);
    if (first == nullptr) return false;
    const bool own_arena = !mapped_alone(first);
    std::free(first);
    if (!own_arena) return false;
    const TlsRequests requests = tls_requests();
    void* taken[TlsRequests::most];
    std::size_t got = 0;
    while (got < requests.count && (taken[got] = std::malloc(requests.size[got] != 0 ? requests.size[got] : 1)))
        ++got;
    const bool room = got == requests.count;
    while (got > 0) std::free(taken[--got]);
    return room;
}

void touch_thread_locals() {
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_tls_modid != 0) {
                orvika_tls_index index{static_cast<unsigned long>(info->dlpi_tls_modid), 0};
                (void)__tls_get_addr(&index);
            }
            return 0;
        },
        nullptr);
}

bool take_thread_locals() {
    if (!memory_for_thread_locals()) return false;
    touch_thread_locals();
    return true;
}

#else

bool take_thread_locals() { return true; }

#endif

struct Start {
    void (*body)(void*, bool);
    void* argument;
    void operator()() const {
        // The results are the library's bits only under round-to-nearest.
        std::fesetround(FE_TONEAREST);
        if (!take_thread_locals()) return body(argument, false);
        const ThreadSignalStack fault_stack;
        body(argument, true);
    }
};

}  // namespace

std::thread start_worker_thread(void (*body)(void* argument, bool ready), void* argument) {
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
