#pragma once
// The exit status held for the run: 0 at the start, raised (never lowered) by
// each run-time error, the status the process ends with.

namespace orvika {

void raise_exit_status(int status) noexcept;
int held_exit_status() noexcept;

}  // namespace orvika
