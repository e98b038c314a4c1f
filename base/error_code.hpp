#pragma once
// What a run-time error is, as plain data: which condition, and the values its
// report puts in. A service below the driver returns these; the driver (and
// the channel layer for file errors) hands them to report_error.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvika {

// One entry per run-time error condition; the table in error_text.cpp gives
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
    report_is_input,           // the report would be the file the scenario channel reads
};

// The values put into a report; each condition uses the ones it names. The
// views belong to whoever made the detail (a reader's come from the port's
// current line) and must outlive the report.
struct ErrorDetail {
    std::int32_t channel = -1;
    char character = 0;
    std::string_view text = {};
    int sys_errno = 0;
    double value = 0.0;
    std::string_view record = {};  // the record being read, unchanged
    std::size_t position = 0;      // 0-based index of the offending character in record
    // Where record[0] stands in its line: a line too long to hold is shown
    // by the part of it held when the error was met.
    std::size_t record_start = 0;

    friend bool operator==(const ErrorDetail&, const ErrorDetail&) = default;
};

}  // namespace orvika
