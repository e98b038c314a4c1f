#pragma once
// The run-time error service and the end of the run. Nothing here returns: a
// run-time error writes its report on standard error, closes every channel (so
// the report file keeps every line written and is cut after them) and ends the
// process with the error's exit status.

#include "base/error_code.hpp"
#include <orvika/place.hpp>

namespace orvika {

[[noreturn]] void report_error(ErrorCode code, const ErrorDetail& detail, const Place& place);

// Memory that could not be had, at the latest service call: a system error
// (ENOMEM) of the scenario file's channel, whose records the run's memory
// goes to. What was held is given up before the report is made.
[[noreturn]] void report_out_of_memory() noexcept;

// The driver's normal end: writes nothing, closes every channel, exit status 0.
[[noreturn]] void end_run();

// The driver's end after a rejected scenario file (a check message): as end_run,
// but exit status 1, so that a script sees the file was not processed.
[[noreturn]] void end_run_rejected();

}  // namespace orvika
