#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

#include "runtime/run_handlers.hpp"
#include "core/write_all.hpp"

namespace orvika {
namespace {

inline constexpr int fault_exit_status = 240;

#ifdef ORVIKA_FUZZ_HOOK
volatile bool fuzzing_keeps_its_handlers = true;
#endif

// What the writing thread notes on every line it writes, on a cache line of
// its own: whatever else shared the line (the worker threads read constants
// on every record) would move between the cores on every line.
struct alignas(64) LineNotes {
    volatile std::sig_atomic_t update_depth = 0;
    volatile std::sig_atomic_t deferred_stop = 0;  // a stop signal met inside an update

    // The latest service call's place, kept as plain pointers so a handler can
    // read it without touching anything that might be half changed.
    const char* volatile place_statement = nullptr;
    volatile std::size_t place_statement_size = 0;
    const char* volatile place_call = nullptr;
    volatile std::size_t place_call_size = 0;
};
LineNotes notes;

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

bool is_stack_overflow(const siginfo_t* info) noexcept {
    auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // One guard region's worth below the limit still counts as the stack.
    return stack_top != 0 && address < stack_top && address + 1024 * 1024 >= stack_limit;
}

void on_fault(int signal_number, siginfo_t* info, void*) {
    const char* exception = "illegal instruction (SIGILL)";
    bool overflow = false;
    if (signal_number == SIGSEGV) {
        overflow = is_stack_overflow(info);
        exception = overflow ? "stack overflow (SIGSEGV)" : "access violation (SIGSEGV)";
    } else if (signal_number == SIGBUS) {
        exception = "access violation, bus error (SIGBUS)";
    }
    say("Run ended abnormally: ");
    say(exception);
    say("\n");
    if (!overflow) say_place();
    say("Error summary: 1 processor fault, exit status 240\n");
    write_console_run_end();
    save_whole_lines();
    ::_exit(fault_exit_status);
}

[[noreturn]] void stop_now(int signal_number) noexcept {
    save_whole_lines();
    std::signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal_number);
    ::_exit(128 + signal_number);  // not reached: the default action ends the process
}

void on_stop(int signal_number) {
    int saved_errno = errno;
    if (notes.update_depth > 0) {
        notes.deferred_stop = signal_number;
        errno = saved_errno;
        return;
    }
    stop_now(signal_number);
}

void note_stack() {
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

}  // namespace

TableUpdate::TableUpdate() noexcept {
    notes.update_depth = notes.update_depth + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

TableUpdate::~TableUpdate() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    notes.update_depth = notes.update_depth - 1;
    if (notes.update_depth == 0 && notes.deferred_stop != 0) stop_now(notes.deferred_stop);
}

void note_service_place(const Place& place) noexcept {
    notes.place_statement = place.statement.data();
    notes.place_statement_size = place.statement.size();
    notes.place_call = place.call.data();
    notes.place_call_size = place.call.size();
}

void install_run_handlers() {
#ifdef ORVIKA_FUZZ_HOOK
    // The fuzzer keeps its own handlers; one process runs many inputs.
    if (fuzzing_keeps_its_handlers) return;
#endif
    std::signal(SIGPIPE, SIG_IGN);

    static char alternate_stack[64 * 1024];
    stack_t stack {};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr);
    note_stack();

    struct sigaction fault {};
    fault.sa_sigaction = &on_fault;
    fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&fault.sa_mask);
    for (int signal_number : {SIGSEGV, SIGBUS, SIGILL}) ::sigaction(signal_number, &fault, nullptr);

    struct sigaction stop {};
    stop.sa_handler = &on_stop;
    sigemptyset(&stop.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop.sa_mask, signal_number);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &stop, nullptr);
}

}  // namespace orvika
