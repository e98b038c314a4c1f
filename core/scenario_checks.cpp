/*
 * Runs the lane forms of F_VS0 and the default depth on a single value through ScalarLane, and
 * turns the first failed consistency check into its message.
 */
#include "core/scenario_checks.hpp"

#include "model/scalar_lane.hpp"

namespace orvika {

float F_VS0_for(float F_VS) noexcept {
    ScalarLane lane;
    return fl(F_VS0_of(lane, static_cast<double>(F_VS)));
}

std::string_view check_scenario(const ScenarioRecord& s) noexcept {
    return status_text(first_failed_check(s)).message;
}

float z1_used(float Z1, float V_S30) noexcept {
    ScalarLane lane;
    if (!asks_default_z1_of(lane, static_cast<double>(Z1))) {
        return Z1;
    }
    return default_depth_of(lane, static_cast<double>(V_S30), true);
}

}  // namespace orvika
