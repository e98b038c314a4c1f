#pragma once
// The tests and the completion of a record between its read and the model,
// as pure functions of the record, in the order the record step runs them:
// the period range, the period's row, F_VS0, the three consistency checks,
// then the default Z1. The record step turns them into a status; the program
// writes the messages and ends the run.

#include <cstdint>
#include <string_view>

#include <orvika/record.hpp>

#include "base/default_depth.hpp"

namespace orvika {

// A PERIOD below -2 or above 10 ends the scenario file: the driver goes back
// to its first prompt without a word. A NaN does not. Both comparisons are
// made, with no branch between, so that a loop of it over many records takes
// vectors of them (the batch's preparation), as the checks below do.
constexpr bool ends_scenario_file(float PERIOD) noexcept {
    return (PERIOD < -2.0f) | (PERIOD > 10.0f);
}

// The 1-based row of the coefficient table whose period equals PERIOD as a
// 32-bit float, first match in table order; 0 when no row matches (a NaN, or
// a period between rows: there is no tolerance).
std::int32_t find_period(float PERIOD) noexcept;

// 1.0 when F_VS compares equal to zero (minus zero too), else 0.0 (NaN too).
float F_VS0_for(float F_VS) noexcept;

// The three consistency checks, each true where it fails. A NaN fails none.
// The flags are summed in double so that 0.5 + 0.5 is exactly 1 and passes.
constexpr bool fault_flags_above_one(float F_RV, float F_NM) noexcept {
    return static_cast<double>(F_RV) + static_cast<double>(F_NM) > 1.0;
}
constexpr bool r_jb_above_r_rup(float R_JB, float R_Rup) noexcept { return R_JB > R_Rup; }
constexpr bool r_rup_below_z_tor(float R_Rup, float Z_TOR) noexcept { return R_Rup < Z_TOR; }

// The first consistency check that fails, in the fixed order (fault flags,
// then R_JB against R_Rup, then R_Rup against Z_TOR): fault_flags_above_one,
// r_jb_above_r_rup or r_rup_below_z_tor; ok when all pass.
inline ScenarioStatus first_failed_check(const ScenarioRecord& s) noexcept {
    if (fault_flags_above_one(s.F_RV, s.F_NM)) return ScenarioStatus::fault_flags_above_one;
    if (r_jb_above_r_rup(s.R_JB, s.R_Rup)) return ScenarioStatus::r_jb_above_r_rup;
    if (r_rup_below_z_tor(s.R_Rup, s.Z_TOR)) return ScenarioStatus::r_rup_below_z_tor;
    return ScenarioStatus::ok;
}

// The console message of the first check that fails; empty when all pass.
std::string_view check_scenario(const ScenarioRecord& record) noexcept;

// The Z1 the model takes: the default depth for V_S30 where Z1 asks for it,
// else Z1 itself.
float z1_used(float Z1, float V_S30) noexcept;

// Replaces the record's Z1 by z1_used.
inline void default_z1(ScenarioRecord& record) noexcept { record.Z1 = z1_used(record.Z1, record.V_S30); }

}  // namespace orvika
