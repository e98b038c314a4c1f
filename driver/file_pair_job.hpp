#pragma once
// The driver's job on one pair of files, without the dialogue and without
// ending anything: the report's title and heading, the scenario file's first
// line skipped, then each record read, prepared, evaluated and written as one
// result line, with the store starting from zeros as in a fresh run. It stops
// where the program would: quietly at the end of the file or at a PERIOD
// outside -2 to 10; at a rejected scenario (the program's console message);
// at a run-time error (its report). Every line written before the stop stays
// written. The ports do the transfers; their own failures are theirs to keep.

#include <cstddef>
#include <string>

#include "runtime/line_port.hpp"

namespace orvika {

struct FilePairOutcome {
    enum class Status {
        finished,        // end of the file, or a PERIOD outside -2 to 10
        rejected,        // the period look-up or a check failed: the program ends with status 1
        run_time_error,  // a malformed record, no first line, or the cosh range
    };
    Status status = Status::finished;
    std::size_t result_lines = 0;
    // rejected: the console message, without the console line's control
    // blank. run_time_error: the report as the program writes it on standard
    // error, every line ended by "\n".
    std::string message;
    int exit_status = 0;  // what the program's run would end with
};

FilePairOutcome run_file_pair(LinePort& scenarios, LinePort& report);

}  // namespace orvika
