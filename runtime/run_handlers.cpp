// What each signal does to a run. README's table of signals says the same.
#include <csignal>

#include "runtime/run_handlers.hpp"

namespace orvika {
namespace {

// The processor faults of the program's own work: status 240.
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// Ignored, so that the write they would end fails instead and is reported
// (status 12): a closed reader (EPIPE), the file size limit (EFBIG).
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};

// Every other signal whose default ends the process stops the run (the real-
// time signals too, below). SIGABRT, SIGTRAP and SIGSYS among them: the whole
// lines are kept, and the process still ends by the signal, with the core
// dump its default gives.
constexpr int stop_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL,
    SIGXCPU, SIGABRT, SIGTRAP, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void install_fault_handlers() {
    // Its own stack, so that a stack overflow is caught too.
    static char alternate_stack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr);
    note_main_stack();

    struct sigaction fault {};
    fault.sa_sigaction = &on_fault;
    fault.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&fault.sa_mask);
    for (int signal_number : fault_signals) ::sigaction(signal_number, &fault, nullptr);
}

// A signal the run was started with ignored (nohup's SIGHUP, SIGINT and
// SIGQUIT for a shell's background job) stays ignored.
void stop_on(int signal_number, const struct sigaction& stop) {
    struct sigaction inherited {};
    if (::sigaction(signal_number, nullptr, &inherited) != 0) return;
    if ((inherited.sa_flags & SA_SIGINFO) == 0 && inherited.sa_handler == SIG_IGN) return;
    ::sigaction(signal_number, &stop, nullptr);
}

void install_stop_handlers() {
    struct sigaction stop {};
    stop.sa_handler = &on_stop;
    // No other signal but a fault breaks into the saving of the lines.
    sigfillset(&stop.sa_mask);
    for (int signal_number : fault_signals) sigdelset(&stop.sa_mask, signal_number);
    for (int signal_number : stop_signals) stop_on(signal_number, stop);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) stop_on(signal_number, stop);
}

}  // namespace

void install_run_handlers() {
    for (int signal_number : ignored_signals) std::signal(signal_number, SIG_IGN);
    install_fault_handlers();
    install_stop_handlers();
}

}  // namespace orvika
