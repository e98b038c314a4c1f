#pragma once
// The program's whole control flow: the console dialogue for a scenario file
// and a report file, then one result line per accepted scenario, again and
// again until the reply q. The run's channels must already be bound
// (start_run). Never returns: the run ends with q, a rejected scenario file or
// a run-time error.

namespace orvika {

[[noreturn]] void run_driver();

}  // namespace orvika
