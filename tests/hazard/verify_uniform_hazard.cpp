// The uniform hazard level: log-log interpolation between the two levels
// that bracket 1 / R, the level giving back 1 / R on the curve, and NaN where
// the curve does not reach it.
#include <orvika/hazard.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/hazard/hazard_cases.hpp"

namespace {

TEST(UniformHazard, HalfwayInLogsBetweenTwoLevels) {
    const std::vector<double> levels{0.1, 0.2}, rates{1e-2, 1e-4};
    EXPECT_NEAR(orvika::uniform_hazard_level(levels, rates, 1000.0), std::sqrt(0.1 * 0.2), 1e-15);
    EXPECT_EQ(orvika::uniform_hazard_level(levels, rates, 100.0), 0.1);
    EXPECT_EQ(orvika::uniform_hazard_level(levels, rates, 1e4), 0.2);
}

TEST(UniformHazard, NaNWhereTheCurveDoesNotReach) {
    const std::vector<double> levels{0.1, 0.2, 0.4}, rates{1e-2, 1e-4, 0.0};
    EXPECT_TRUE(std::isnan(orvika::uniform_hazard_level(levels, rates, 50.0)));   // above the curve
    EXPECT_TRUE(std::isnan(orvika::uniform_hazard_level(levels, rates, 1e5)));    // between 1e-4 and 0
    EXPECT_TRUE(std::isnan(orvika::uniform_hazard_level(levels, rates, 0.0)));
    EXPECT_TRUE(std::isnan(orvika::uniform_hazard_level(levels, rates, -475.0)));
}

TEST(UniformHazard, TheLevelGivesBackOneOverROnTheCurve) {
    using namespace hazard_cases;
    const orvika::FaultSource source = small_fault();
    const Sites sites = spiral(6);
    const std::vector<float> T{0.01f, 0.2f, 1.0f};
    const std::vector<double> levels = log_levels(1e-3, 3.0, 80);
    const auto c = orvika::hazard_curves(source, sites.view(), T, levels);
    ASSERT_EQ(c.tally.error, "");
    for (std::size_t row = 0; row < c.sites * c.periods; ++row) {
        const std::span<const double> curve(c.rate.data() + row * c.levels, c.levels);
        for (const double R : {100.0, 475.0, 2475.0}) {
            const double y = orvika::uniform_hazard_level(levels, curve, R);
            if (curve[0] < 1.0 / R || curve[c.levels - 1] > 1.0 / R) {
                // Even the lowest level is rarer, or even the highest more frequent.
                EXPECT_TRUE(std::isnan(y)) << row << " " << R;
                continue;
            }
            ASSERT_TRUE(std::isfinite(y)) << row << " " << R;
            // On the interpolated curve: exactly 1 / R, within rounding.
            std::size_t j = 0;
            while (levels[j + 1] < y) ++j;
            const double t = std::log(y / levels[j]) / std::log(levels[j + 1] / levels[j]);
            const double back = std::exp(std::log(curve[j]) + t * std::log(curve[j + 1] / curve[j]));
            EXPECT_NEAR(back * R, 1.0, 1e-12) << row << " " << R;
            // On the hazard itself, computed at that level: within what 80
            // levels over 3.5 decades leave to the interpolation.
            const std::vector<double> at{y};
            Sites one;
            one.east = {sites.east[row / c.periods]};
            one.north = {sites.north[row / c.periods]};
            one.V_S30 = {sites.V_S30[row / c.periods]};
            const std::vector<float> period{T[row % c.periods]};
            const auto exact = orvika::hazard_curves(source, one.view(), period, at);
            EXPECT_NEAR(exact.rate[0] * R, 1.0, 0.02) << row << " " << R;
        }
    }
}

}  // namespace
