#pragma once
// The model for arrays of scenarios, as the program treats each record: the
// period range (-2 to 10), the period's row, F_VS0, the three checks in their
// order, the default Z1, then the model. Where the program would stop, a
// scenario gets a status instead, and the next scenario is done all the same.
//
// Nothing here ends the process, writes anywhere, allocates per scenario or
// keeps state: any number of threads may call it at once. The results are the
// program's bits as long as the caller's floating-point rounding mode is
// round-to-nearest (the default, and what the program sets).

#include <cstdint>
#include <span>
#include <string>

#include "model/model_steps.hpp"
#include "model/wex_core.hpp"

namespace orvika {

// One record's 12 values, in the order they stand in a scenario file.
struct ScenarioRecord {
    float PERIOD = 0.0f;
    float M = 0.0f;
    float F_RV = 0.0f;
    float F_NM = 0.0f;
    float Z_TOR = 0.0f;
    float DIP = 0.0f;
    float V_S30 = 0.0f;
    float F_VS = 0.0f;
    float Z1 = 0.0f;  // -999 or less asks for the default
    float R_Rup = 0.0f;
    float R_JB = 0.0f;
    float R_x = 0.0f;
};

// In the order the program tests them; the first that holds is the status.
enum class ScenarioStatus : std::uint8_t {
    ok,
    period_out_of_range,   // PERIOD below -2 or above 10: the program stops reading the file
    period_not_in_table,   // the program writes the period message and ends the run
    fault_flags_above_one, // F_RV + F_NM above 1
    r_jb_above_r_rup,      // R_JB above R_Rup
    r_rup_below_z_tor,     // R_Rup below Z_TOR
    cosh_out_of_range,     // a run-time error of the model: cosh_step and cosh_argument say where
};

struct ScenarioOutcome {
    WexResults results;  // ok: the model's six results; otherwise every one a NaN
    float Z1 = 0.0f;     // the Z1 the model used (the default where one was asked for);
                         // as given for a status before the model
    ScenarioStatus status = ScenarioStatus::ok;
    ModelStep cosh_step = ModelStep::angle_factor;  // cosh_out_of_range only
    float cosh_argument = 0.0f;                     // cosh_out_of_range only
};

// One scenario.
ScenarioOutcome evaluate_scenario(const ScenarioRecord& record) noexcept;

// out[i] for in[i], for the first min(in.size(), out.size()) scenarios.
void evaluate_scenarios(std::span<const ScenarioRecord> in,
                        std::span<ScenarioOutcome> out) noexcept;

// The same, spread over `threads` threads (the caller's among them) in
// contiguous slices; 0 means one per hardware thread, and there are never more
// threads than scenarios. The bits are those of one thread. Throws
// std::system_error when a thread cannot be started (nothing is then left
// running).
void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out,
                        unsigned threads);

// The status as the program words it: the console message of the period
// look-up ("* " and PERIOD as F6.3, without the console line's leading blank)
// and of the three checks; for the cosh range, the first line of the run-time
// error report followed by the step, as in "Argument of cosh out of range:
// 96.000000 (limit 89.415) in orvika_wex, step 3 (attenuation coefficient)".
// The program says nothing for a period out of range (it goes back to its
// first prompt): that message is this library's own. Empty for ok.
std::string scenario_message(const ScenarioRecord& record, const ScenarioOutcome& outcome);

}  // namespace orvika
