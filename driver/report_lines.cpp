/*
 * Gathers the report's texts and values and hands them to the line writers, which send them
 * through the given port.
 */
#include "driver/report_lines.hpp"

#include <array>

#include "textio/report_format.hpp"
#include "textio/write_line.hpp"

namespace orvika {

void write_report_start(LinePort& port, const Place& title_place, const Place& heading_place) {
    write_fixed_line(port, title_layout, {report_title}, title_place);
    write_free_line(port, {report_heading_text}, heading_place);
}

void write_result_line(LinePort& port, const ScenarioRecord& s, const WexResults& r,
                       const Place& place) {
    // The order is that of the report's columns, not the record's: R_Rup is the tenth value read
    // but the third written.
    const std::array<float, report_column_count> fields = {
        s.PERIOD, s.M,    s.R_Rup, s.R_JB,    s.R_x,  s.V_S30, s.F_VS,     s.Z1,
        s.F_RV,   s.F_NM, s.Z_TOR, s.DIP,     r.PSA_Ref, r.PSA, r.NL0,     r.Tau,
        r.Sigma_N0, r.Total_Sigma};
    write_fixed_line(port, result_layout, fields, place);
}

}  // namespace orvika
