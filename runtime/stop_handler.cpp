// A run stopped from outside: every written file keeps its whole lines, and
// the process then ends by the signal that stopped it, as the shell expects.
// A stop waits for a change of the channel table to end (TableUpdate), but
// not for a call that waits on another process (WaitOnOthers).
#include <atomic>
#include <cerrno>
#include <csignal>

#include "runtime/run_handlers.hpp"

namespace orvika {
namespace {

volatile std::sig_atomic_t update_depth = 0;
volatile std::sig_atomic_t deferred_stop = 0;  // a stop signal met inside an update
volatile std::sig_atomic_t waiting = 0;        // inside a WaitOnOthers
volatile std::sig_atomic_t waiting_fd = -1;    // the descriptor it waits on

[[noreturn]] void stop_now(int signal_number) noexcept {
    save_whole_lines(waiting != 0 ? static_cast<int>(waiting_fd) : -1);
    std::signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal_number);
    ::_exit(128 + signal_number);  // not reached: the default action ends the process
}

}  // namespace

void on_stop(int signal_number) {
    int saved_errno = errno;
    if (update_depth > 0 && waiting == 0) {
        deferred_stop = signal_number;
        errno = saved_errno;
        return;
    }
    stop_now(signal_number);
}

TableUpdate::TableUpdate() noexcept {
    update_depth = update_depth + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

TableUpdate::~TableUpdate() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    update_depth = update_depth - 1;
    if (update_depth == 0 && deferred_stop != 0) stop_now(deferred_stop);
}

WaitOnOthers::WaitOnOthers(int fd) noexcept {
    waiting_fd = fd;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    waiting = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // A stop that came while the update made the table whole need wait no more.
    if (deferred_stop != 0) stop_now(deferred_stop);
}

WaitOnOthers::~WaitOnOthers() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    waiting = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace orvika
