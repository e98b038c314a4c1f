#pragma once
// The report's lines as the program writes them, for writers other than the
// driver's loop: the title and heading that open every report, and one result
// line for a scenario and its results. Through any LinePort, so a file, a
// buffer or a test's memory gets the same bytes.

#include "driver/scenario_batch.hpp"
#include "runtime/line_port.hpp"

namespace orvika {

// The title line, then the heading line.
void write_report_start(LinePort& port, const Place& title_place, const Place& heading_place);

// PERIOD ... DIP as `record` holds them (Z1 the one the model used), then
// the six results, in the result layout.
void write_result_line(LinePort& port, const ScenarioRecord& record, const WexResults& results,
                       const Place& place);

}  // namespace orvika
