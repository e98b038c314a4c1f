#pragma once
// The ground-motion model as a value: the 13 inputs of orvika_wex in, the six
// results and a status out. It never ends the process and keeps no state, so
// any number of threads may call it at once. The one failure is the hyperbolic
// cosine's range (|argument| >= 89.415): the status then names the first step,
// in step order, whose argument was out of range, and the argument; the
// results are then not meaningful.
//
// The arithmetic must round to nearest (the default rounding mode; the program
// sets it), or the last bits of the results differ from the program's.

#include <cstdint>

#include "model/model_steps.hpp"

namespace orvika {

// The 13 inputs of orvika_wex, in its argument order.
struct WexInputs {
    std::int32_t PeriodIndex = 1;  // row of the coefficient table, 1 to 24 (not checked)
    float M = 0.0f, R_Rup = 0.0f, R_JB = 0.0f, R_x = 0.0f, V_S30 = 0.0f, F_VS0 = 0.0f,
          F_VS = 0.0f, Z1 = 0.0f, DIP = 0.0f, Z_TOR = 0.0f, F_RV = 0.0f, F_NM = 0.0f;
};

// The six results, in orvika_wex's argument order.
struct WexResults {
    float PSA_Ref = 0.0f;
    float PSA = 0.0f;
    float NL0 = 0.0f;
    float Tau = 0.0f;
    float Sigma_N0 = 0.0f;
    float Total_Sigma = 0.0f;
};

enum class WexStatus : std::uint8_t { ok, cosh_out_of_range };

struct WexOutcome {
    WexResults results;
    WexStatus status = WexStatus::ok;
    ModelStep cosh_step = ModelStep::angle_factor;  // cosh_out_of_range only
    float cosh_argument = 0.0f;                     // cosh_out_of_range only
};

WexOutcome evaluate_model(const WexInputs& in) noexcept;

}  // namespace orvika
