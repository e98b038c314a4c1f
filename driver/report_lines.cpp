#include "driver/report_lines.hpp"

#include <array>

#include "textio/write_line.hpp"

namespace orvika {

void write_report_start(LinePort& port, const Place& title_place, const Place& heading_place) {
    write_fixed_line(port, title_layout, {"Veltran and Osterby, 2008"}, title_place);
    write_free_line(port,
                    {"PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV ",
                     "F_NM Z_TOR   DIP PSA_Ref     PSA     NL0     Tau Sigma_N0 ",
                     "Total_Sigma"},
                    heading_place);
}

void write_result_line(LinePort& port, const ScenarioRecord& s, const WexResults& r,
                       const Place& place) {
    const std::array<float, 18> fields = {
        s.PERIOD, s.M,    s.R_Rup, s.R_JB,    s.R_x,  s.V_S30, s.F_VS,     s.Z1,
        s.F_RV,   s.F_NM, s.Z_TOR, s.DIP,     r.PSA_Ref, r.PSA, r.NL0,     r.Tau,
        r.Sigma_N0, r.Total_Sigma};
    write_fixed_line(port, result_layout, fields, place);
}

}  // namespace orvika
