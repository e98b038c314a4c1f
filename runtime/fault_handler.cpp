// A processor fault ends the run with status 240: the exception named on
// standard error, the written files closed with their whole lines.
#include <atomic>
#include <csignal>
#include <cstdint>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include "runtime/run_handlers.hpp"
#include "core/write_all.hpp"

namespace orvika {
namespace {

inline constexpr int fault_exit_status = 240;

// The latest service call's place, kept as plain pointers so a handler can
// read it without touching anything that might be half changed.
// The writing thread notes it on every line: on a cache line of its own, for
// the reason the stop handler's notes are.
struct alignas(64) PlaceNotes {
    const char* volatile place_statement = nullptr;
    volatile std::size_t place_statement_size = 0;
    const char* volatile place_call = nullptr;
    volatile std::size_t place_call_size = 0;
};
PlaceNotes notes;

// Where the main stack may lie, to tell a stack overflow from another
// access violation.
std::uintptr_t stack_top = 0;
std::uintptr_t stack_limit = 0;

void say(const char* text) noexcept {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    (void)write_all(STDERR_FILENO, text, length);
}

void say_place() noexcept {
    if (notes.place_statement == nullptr) return;
    (void)write_all(STDERR_FILENO, notes.place_statement, notes.place_statement_size);
    say("\n");
    if (notes.place_call_size > 0) {
        (void)write_all(STDERR_FILENO, notes.place_call, notes.place_call_size);
        say("\n");
    }
}

// The stack pointer of the thread at the fault, or 0 where unknown.
std::uintptr_t stack_pointer_at(const void* context) noexcept {
    const auto* state = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(state->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(state->uc_mcontext.sp);
#else
    (void)state;
    return 0;
#endif
}

bool is_stack_overflow(const siginfo_t* info, const void* context) noexcept {
    auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // One guard region's worth below the limit still counts as the stack.
    if (stack_top != 0 && address < stack_top && address + 1024 * 1024 >= stack_limit) return true;
    // Any thread's stack (the record workers'): the access that overflows it
    // lies just around its stack pointer, in the guard below the stack, where
    // no other access of the thread comes near.
    constexpr std::uintptr_t near = 64 * 1024;
    const std::uintptr_t stack_pointer = stack_pointer_at(context);
    return stack_pointer != 0 && address + near >= stack_pointer && address < stack_pointer + near;
}

const char* exception_name(int signal_number, bool overflow) noexcept {
    switch (signal_number) {
        case SIGSEGV: return overflow ? "stack overflow (SIGSEGV)" : "access violation (SIGSEGV)";
        case SIGBUS: return "access violation, bus error (SIGBUS)";
        case SIGFPE: return "arithmetic exception (SIGFPE)";
        default: return "illegal instruction (SIGILL)";
    }
}

// The thread whose fault the report is about, 0 before any. Faults of two
// threads at once (record workers overflowing their stacks together) give
// one report, the first's; a second fault of that same thread reports anew,
// as it did alone.
std::atomic<long> reporting_thread{0};

// A thread that faults while another reports waits, taking no signal, for
// that report to end the process.
[[noreturn]] void wait_for_the_report() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) ::pause();
}

}  // namespace

void on_fault(int signal_number, siginfo_t* info, void* context) {
    const long self = ::syscall(SYS_gettid);
    long first = 0;
    if (!reporting_thread.compare_exchange_strong(first, self) && first != self) wait_for_the_report();
    const bool overflow = signal_number == SIGSEGV && is_stack_overflow(info, context);
    say("Run ended abnormally: ");
    say(exception_name(signal_number, overflow));
    say("\n");
    if (!overflow) say_place();
    say("Error summary: 1 processor fault, exit status 240\n");
    write_console_run_end();
    save_whole_lines(-1);
    ::_exit(fault_exit_status);
}

void note_main_stack() {
    int here = 0;
    stack_top = reinterpret_cast<std::uintptr_t>(&here) + 64 * 1024;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < stack_top) {
        stack_limit = stack_top - static_cast<std::uintptr_t>(limit.rlim_cur);
    } else {
        stack_top = 0;  // unknown: every SIGSEGV is named an access violation
    }
}

void note_service_place(const Place& place) noexcept {
    notes.place_statement = place.statement.data();
    notes.place_statement_size = place.statement.size();
    notes.place_call = place.call.data();
    notes.place_call_size = place.call.size();
}

}  // namespace orvika
