#pragma once
// The one way the process ends. A normal build exits with the status; a fuzz
// build (ORVIKA_FUZZ_HOOK) throws RunEnded instead, so one process can run many
// inputs (see fuzz_hook.hpp).

namespace orvika {

[[noreturn]] void exit_process(int status);

}  // namespace orvika
