#pragma once
// The step from a scenario record to its result line, the same for the
// records the program's loop reads one by one and for the chunks its workers
// take: the record step with a NaN read as a number (the program computes
// with it, where the library takes it for a missing value), then, for a
// record it lets through, the store's Z1 set to the one the model used and
// the result line written.

#include <orvika/line_port.hpp>
#include <orvika/record.hpp>
#include <orvika/scenario.hpp>

#include "core/places.hpp"
#include "core/report_lines.hpp"

namespace orvika {

// How the program takes a NaN among a record's values.
inline constexpr NanInputs program_nan_inputs = NanInputs::as_numbers;

// For a record whose outcome is ok: the store keeps the Z1 the model used
// (so a later null Z1 keeps the default, not the -999 read) and the report
// gets the record's result line.
inline void write_accepted_record(LinePort& report, ScenarioRecord& store, const ScenarioOutcome& outcome) {
    store.Z1 = outcome.Z1;
    write_result_line(report, store, outcome.results, driver_place::result_line);
}

}  // namespace orvika
