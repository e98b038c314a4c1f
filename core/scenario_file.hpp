#pragma once
// The steps of reading a scenario file as the program reads it: the first
// line skipped whatever it holds, then one free-form record of 12 values at
// a time into a store that lives across records, so a null value or a short
// last record keeps the previous record's value. The caller stops at the end
// of the file, at an error, and where the program stops reading (a PERIOD
// outside -2 to 10). The whole file's reading is public
// (orvika/scenario_file.hpp).

#include <array>

#include <orvika/line_port.hpp>
#include <orvika/record.hpp>
#include <orvika/scenario_file.hpp>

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

}  // namespace orvika
