#pragma once
// The one way the process ends: with the status, nothing else run after it.

namespace orvika {

[[noreturn]] void exit_process(int status);

}  // namespace orvika
