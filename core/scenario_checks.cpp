#include "core/scenario_checks.hpp"

#include "model/coefficient_table.hpp"
#include "base/double_math.hpp"
#include "base/fl.hpp"

namespace orvika {

std::int32_t find_period(float PERIOD) noexcept {
    for (std::int32_t row = 1; row <= coef_rows; ++row) {
        if (coefficient(column::period, row) == PERIOD) {
            return row;
        }
    }
    return 0;
}

float F_VS0_for(float F_VS) noexcept { return F_VS == 0.0f ? 1.0f : 0.0f; }

std::string_view check_scenario(const ScenarioRecord& s) noexcept {
    return status_text(first_failed_check(s)).message;
}

float z1_used(float Z1, float V_S30) noexcept {
    if (!asks_default_z1(Z1)) {
        return Z1;
    }
    const double v = V_S30;
    const double v2 = v * v;
    const double v4 = v2 * v2;
    const double v8 = v4 * v4;
    const float t = fl(in_double::ln(v8 + static_cast<double>(default_depth::z1_offset)));
    // The product and the difference stay in double; only the exponential is rounded.
    return fl(in_double::exp(default_depth::z1_intercept - static_cast<double>(default_depth::z1_slope) * static_cast<double>(t)));
}

}  // namespace orvika
