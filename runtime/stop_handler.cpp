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

// What the writing thread notes on every line it writes, on a cache line of
// its own: whatever else shared the line (the worker threads read constants
// on every record) would move between the cores on every line.
struct alignas(64) StopNotes {
    volatile std::sig_atomic_t update_depth = 0;
    volatile std::sig_atomic_t deferred_stop = 0;  // a stop signal met inside an update
    volatile std::sig_atomic_t waiting = 0;        // inside a WaitOnOthers
    volatile std::sig_atomic_t waiting_fd = -1;    // the descriptor it waits on
};
StopNotes notes;

[[noreturn]] void stop_now(int signal_number) noexcept {
    save_whole_lines(notes.waiting != 0 ? static_cast<int>(notes.waiting_fd) : -1);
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
    if (notes.update_depth > 0 && notes.waiting == 0) {
        notes.deferred_stop = signal_number;
        errno = saved_errno;
        return;
    }
    stop_now(signal_number);
}

TableUpdate::TableUpdate() noexcept {
    notes.update_depth = notes.update_depth + 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

TableUpdate::~TableUpdate() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    notes.update_depth = notes.update_depth - 1;
    if (notes.update_depth == 0 && notes.deferred_stop != 0) stop_now(notes.deferred_stop);
}

WaitOnOthers::WaitOnOthers(int fd) noexcept {
    notes.waiting_fd = fd;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    notes.waiting = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    // A stop that came while the update made the table whole need wait no more.
    if (notes.deferred_stop != 0) stop_now(notes.deferred_stop);
}

WaitOnOthers::~WaitOnOthers() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    notes.waiting = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace orvika
