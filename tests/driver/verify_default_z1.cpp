// The default depth to the 1.0 km/s horizon, bit for bit: each value is the
// float nearest the shortest decimal of the intended 32-bit result, so one
// rounding moved (t kept in double, or 0.4775 taken as a double) shows here.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "core/scenario_checks.hpp"

namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

TEST(DefaultZ1, ComputedForVs30WhenAskedFor) {
    const struct { float V_S30; float Z1; const char* want; } cases[] = {
        {270.0f, -999.0f, "326.9575"},
        {760.0f, -999.0f, "23.54487"},
        {0.0f, -999.0f, "337.18387"},
        {270.0f, -5000.0f, "326.9575"},
        {270.0f, -std::numeric_limits<float>::infinity(), "326.9575"},
    };
    for (const auto& c : cases) {
        orvika::ScenarioRecord s;
        s.V_S30 = c.V_S30;
        s.Z1 = c.Z1;
        orvika::default_z1(s);
        EXPECT_EQ(bits(s.Z1), bits(std::strtof(c.want, nullptr)))
            << "V_S30 " << c.V_S30 << " gave " << s.Z1;
    }
}

TEST(DefaultZ1, OtherValuesGoToTheModelAsRead) {
    const float cases[] = {-998.9f, std::nextafter(-999.0f, 0.0f), 0.0f, -0.0f, 40.5f,
                           std::numeric_limits<float>::quiet_NaN()};
    for (float Z1 : cases) {
        orvika::ScenarioRecord s;
        s.V_S30 = 270.0f;
        s.Z1 = Z1;
        orvika::default_z1(s);
        EXPECT_EQ(bits(s.Z1), bits(Z1)) << Z1;
    }
}

}  // namespace
