#pragma once
// The result line of one accepted scenario: its 18 values in the result
// layout, the scenario's as they stand after the Z1 default, then the
// model's six results. The driver writes it to the report; the record
// workers build the very same line into a chunk of their own.

#include <array>

#include "driver/scenario.hpp"
#include "runtime/line_port.hpp"
#include "textio/fixed_layout.hpp"
#include "textio/write_line.hpp"

namespace orvika {

inline void write_result_line(LinePort& port, const Scenario& s, const ModelResult& r,
                              const Place& place) {
    const std::array<float, 18> fields = {
        s.PERIOD, s.M,    s.R_Rup, s.R_JB,      s.R_x,   s.V_S30, s.F_VS,   s.Z1,
        s.F_RV,   s.F_NM, s.Z_TOR, s.DIP,       r.PSA_Ref, r.PSA, r.NL0,    r.Tau,
        r.Sigma_N0, r.Total_Sigma};
    write_fixed_line(port, result_layout, fields, place);
}

}  // namespace orvika
