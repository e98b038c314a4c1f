#pragma once
// A scenario file read as the program reads it, over a port.
//
// Contract: read_scenario_file skips the first line whatever it holds, then
// reads one free-form record of 12 values at a time into a store that lives
// across records (a null value or a short last record keeps the previous
// record's value), and appends each record to `records`, up to the end of
// the file or the first PERIOD outside -2 to 10. The records are not
// checked; each keeps Z1 as read, while the store keeps the default the
// program would put there for the next record's null. A file with no first
// line, or a record the program cannot read, is a run-time error: the
// records before it stay appended and the outcome holds the program's
// report. Nothing here ends the process or writes anywhere but `records`.

#include <string>
#include <vector>

#include <orvika/line_port.hpp>
#include <orvika/record.hpp>

namespace orvika {

enum class ScenarioFileStatus {
    read,            // the end of the file, or a PERIOD outside -2 to 10
    run_time_error,  // no first line, or a malformed record
};

struct ScenarioFileOutcome {
    ScenarioFileStatus status = ScenarioFileStatus::read;
    // run_time_error: the report as the program writes it on standard error,
    // every line ended by "\n".
    std::string message;
    int exit_status = 0;  // what the program's run would end with
    // read, ended by a PERIOD outside -2 to 10 rather than by the file's end:
    // that PERIOD (the program goes back to its first prompt there).
    bool period_stop = false;
    float stop_PERIOD = 0.0f;
};

ScenarioFileOutcome read_scenario_file(LinePort& port, std::vector<ScenarioRecord>& records);

}  // namespace orvika
