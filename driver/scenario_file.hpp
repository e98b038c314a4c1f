#pragma once
// A scenario file read as the driver reads it, for callers other than the
// driver's loop: the first line skipped whatever it holds, then one free-form
// record of 12 values at a time into a store that lives across records, so a
// null value or a short last record keeps the previous record's value. The
// caller stops at the end of the file, at an error, and where the driver
// stops reading (a PERIOD outside -2 to 10).

#include <vector>

#include "driver/scenario_batch.hpp"
#include "runtime/line_port.hpp"
#include "textio/read_result.hpp"

namespace orvika {

// The first line, dropped; end_of_file when the file holds no line at all.
ReadResult skip_first_line(LinePort& port, const Place& place);

// The next record's values into `store`, in file order.
ReadResult read_record(LinePort& port, ScenarioRecord& store, const Place& place);

// What the store holds after the driver has prepared an accepted record: Z1
// replaced by its default when the record asked for one. The next record's
// null Z1 keeps that value, not the -999 that was read.
void keep_prepared_z1(ScenarioRecord& store) noexcept;

// Every record of a file as the driver would take it, up to the end of the
// file or the first PERIOD outside -2 to 10; the records are not checked.
// `place` is the statement that met the error (the first line's or a
// record's), for its report.
struct ScenarioFileRead {
    ReadResult result;  // done, or the error (end_of_file: no first line)
    Place place;
};
ScenarioFileRead read_scenario_file(LinePort& port, std::vector<ScenarioRecord>& records);

}  // namespace orvika
