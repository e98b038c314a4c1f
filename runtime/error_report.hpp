#pragma once
// The run-time error service and the end of the run. Nothing here returns: a
// run-time error writes its report on standard error, closes every channel (so
// the report file keeps every line written and is cut after them) and ends the
// process with the error's exit status.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/place.hpp"

namespace orvika {

// One entry per run-time error condition; the table in error_report.cpp gives
// each its severity, message and whether the record (and position) is shown.
enum class ErrorCode {
    end_of_file,               // a read met the end of a file it did not expect
    permission_denied,         // text: "read" or "write"
    system_error,              // text: the failed operation; sys_errno
    directory_transfer,        // a transfer on a name that is a directory
    invalid_file_name,         // the name given for binding is invalid
    invalid_decimal_character, // character; record and position shown
    value_out_of_range,        // text: the value's token
    text_for_number,           // a quoted text where a number is expected
    invalid_complex_number,    // record shown
    invalid_repeat_count,      // record shown
    cosh_range,                // value: the argument of the hyperbolic cosine
};

// The values put into a report; each condition uses the ones it names.
struct ErrorDetail {
    std::int32_t channel = -1;
    char character = 0;
    std::string_view text = {};
    int sys_errno = 0;
    double value = 0.0;
    std::string_view record = {};  // the record being read, unchanged
    std::size_t position = 0;      // 0-based index of the offending character in record
};

[[noreturn]] void report_error(ErrorCode code, const ErrorDetail& detail, const Place& place);

// The driver's normal end: writes nothing, closes every channel, exit status 0.
[[noreturn]] void end_run();

// The driver's end after a rejected scenario file (a check message): as end_run,
// but exit status 1, so that a script sees the file was not processed.
[[noreturn]] void end_run_rejected();

}  // namespace orvika
