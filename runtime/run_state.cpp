#include "runtime/run_state.hpp"

#include <csignal>

namespace orvika {
namespace {

// Read by the fault handler too, hence sig_atomic_t.
volatile std::sig_atomic_t exit_status = 0;

}  // namespace

void raise_exit_status(int status) noexcept {
    if (status > exit_status) exit_status = status;
}

int held_exit_status() noexcept { return static_cast<int>(exit_status); }

}  // namespace orvika
