#pragma once
// The preparation of a scenario between its read and the model call, as pure
// functions: the driver writes the messages and ends the run, so these can be
// tested without a process.

#include <cstdint>
#include <string_view>

#include "driver/scenario.hpp"

namespace orvika {

// A PERIOD below -2 or above 10 ends the scenario file: the driver goes back
// to its first prompt without a word. A NaN does not.
constexpr bool ends_scenario_file(float PERIOD) noexcept {
    return PERIOD < -2.0f || PERIOD > 10.0f;
}

// The 1-based row of the coefficient table whose period equals PERIOD as a
// 32-bit float, first match in table order; 0 when no row matches (a NaN, or
// a period between rows: there is no tolerance).
std::int32_t find_period(float PERIOD) noexcept;

// 1.0 when F_VS compares equal to zero (minus zero too), else 0.0 (NaN too).
float F_VS0_for(float F_VS) noexcept;

// The three consistency checks, in the order they run.
enum class ScenarioCheck {
    passed,
    fault_flags,       // F_RV + F_NM above 1
    r_jb_above_r_rup,  // R_JB above R_Rup
    r_rup_below_z_tor, // R_Rup below Z_TOR
};

// The first consistency check that fails, in the fixed order (fault flags,
// then R_JB against R_Rup, then R_Rup against Z_TOR); passed when all pass. A
// NaN fails no check.
ScenarioCheck first_failed_check(const Scenario& scenario) noexcept;

// The console message of a failed check, as the driver writes it; empty for
// passed.
std::string_view check_message(ScenarioCheck check) noexcept;

// The message of the first consistency check that fails; empty when all pass.
std::string_view check_scenario(const Scenario& scenario) noexcept;

// Replaces Z1 by the default depth for V_S30 when Z1 is -999 or less.
void default_z1(Scenario& scenario) noexcept;

}  // namespace orvika
