#pragma once
// A scenario file read as the program reads it: the first line skipped
// whatever it holds, then one free-form record of 12 values at a time into a
// store that lives across records, so a null value or a short last record
// keeps the previous record's value. The caller stops at the end of the
// file, at an error, and where the program stops reading (a PERIOD outside
// -2 to 10).

#include <array>
#include <vector>

#include <orvika/line_port.hpp>
#include <orvika/record.hpp>

#include "textio/read_result.hpp"

namespace orvika {

// The reader's targets: the record's fields in file order.
inline std::array<float*, record_field_count> record_targets(ScenarioRecord& r) noexcept {
    std::array<float*, record_field_count> targets;
    for (std::size_t i = 0; i < record_field_count; ++i) targets[i] = &(r.*record_fields[i].member);
    return targets;
}

// The first line, dropped; end_of_file when the file holds no line at all.
ReadResult skip_first_line(LinePort& port, const Place& place);

// The next record's values into `store`, in file order.
ReadResult read_record(LinePort& port, ScenarioRecord& store, const Place& place);

// Every record of a file as the program would take it, up to the end of the
// file or the first PERIOD outside -2 to 10; the records are not checked,
// and each keeps Z1 as read, while the store keeps the default the program
// would put there for the next record's null. `place` is the statement that
// met the error (the first line's or a record's), for its report.
struct ScenarioFileRead {
    ReadResult result;  // done, or the error (end_of_file: no first line)
    Place place;
    // Done at a PERIOD outside -2 to 10, not at the file's end: that PERIOD.
    bool period_stop = false;
    float stop_PERIOD = 0.0f;
};
ScenarioFileRead read_scenario_file(LinePort& port, std::vector<ScenarioRecord>& records);

}  // namespace orvika
