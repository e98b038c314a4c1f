#include "core/scenario_checks.hpp"

#include "model/scalar_lane.hpp"

namespace orvika {

float F_VS0_for(float F_VS) noexcept { return F_VS == 0.0f ? 1.0f : 0.0f; }

std::string_view check_scenario(const ScenarioRecord& s) noexcept {
    return status_text(first_failed_check(s)).message;
}

float z1_used(float Z1, float V_S30) noexcept {
    if (!asks_default_z1(Z1)) {
        return Z1;
    }
    ScalarLane lane;
    return default_depth_of(lane, static_cast<double>(V_S30), true);
}

}  // namespace orvika
