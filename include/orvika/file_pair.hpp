#pragma once
// The program's job on one pair of files, over ports, without the dialogue
// and without ending anything.
//
// Contract: run_file_pair writes the report's title and heading to `report`,
// skips the first line of `scenarios`, then takes each record through the
// record step (evaluate_scenario) and writes one result line for each
// accepted record, with the store starting from zeros as in a fresh run (a
// null value keeps the previous record's value, and Z1's default stays in the
// store). It stops where the program would: quietly at the end of the file or
// at a PERIOD outside -2 to 10; at a rejected record (the program's console
// message); at a run-time error (its report). Every line written before the
// stop stays written. The result lines are the program's bytes. The ports do
// the transfers; their own failures are theirs to keep. A caller that opens
// the two files itself and finds the report to be the scenario file takes
// report_is_input_outcome, where the program's run ends before it writes.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include <orvika/line_port.hpp>

namespace orvika {

enum class FilePairStatus {
    finished,        // end of the file, or a PERIOD outside -2 to 10
    rejected,        // the period look-up or a check failed: the program ends with status 1
    run_time_error,  // a malformed record, no first line, or the cosh range
};

// As Python and the page name the outcomes, in FilePairStatus order.
inline constexpr std::array<std::string_view, 3> file_pair_status_names{"finished", "rejected",
                                                                        "run_time_error"};

constexpr std::string_view status_name(FilePairStatus status) noexcept {
    return file_pair_status_names[static_cast<std::size_t>(status)];
}

struct FilePairOutcome {
    using Status = FilePairStatus;
    Status status = Status::finished;
    std::size_t result_lines = 0;
    // rejected: the console message, without the console line's control
    // blank. run_time_error: the report as the program writes it on standard
    // error, every line ended by "\n".
    std::string message;
    int exit_status = 0;  // what the program's run would end with
};

FilePairOutcome run_file_pair(LinePort& scenarios, LinePort& report);

// The program's run-time error when the report file would be the file the
// scenario channel reads: status run_time_error, no result lines, its report
// and exit status.
FilePairOutcome report_is_input_outcome();

}  // namespace orvika
