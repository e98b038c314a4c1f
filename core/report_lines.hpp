#pragma once
// The report's lines as the program writes them: the title and heading that
// open every report, and one result line for a scenario and its results.
// Through any LinePort, so the report file, a worker's chunk, a buffer or a
// test's memory gets the same bytes.

#include <array>

#include <orvika/record.hpp>
#include <orvika/line_port.hpp>
#include <orvika/report_format.hpp>
#include "textio/write_line.hpp"

namespace orvika {

// The title line, then the heading line.
void write_report_start(LinePort& port, const Place& title_place, const Place& heading_place);

// PERIOD ... DIP as the record holds them after the Z1 default, then the
// model's six results, in the result layout. Inline: the record path calls it
// per line.
inline void write_result_line(LinePort& port, const ScenarioRecord& s, const ModelResults& r,
                              const Place& place) {
    const std::array<float, report_column_count> fields = {
        s.PERIOD, s.M,    s.R_Rup, s.R_JB,    s.R_x,  s.V_S30, s.F_VS,     s.Z1,
        s.F_RV,   s.F_NM, s.Z_TOR, s.DIP,     r.PSA_Ref, r.PSA, r.NL0,     r.Tau,
        r.Sigma_N0, r.Total_Sigma};
    write_fixed_line(port, result_layout, fields, place);
}

}  // namespace orvika
