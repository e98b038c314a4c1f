// The period look-up is exact 32-bit equality against the table's period
// column, first match in table order; the codes -1 and -2 are periods too.

#include <cmath>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "core/scenario_checks.hpp"

namespace {

TEST(PeriodLookup, EveryTablePeriodFindsItsRow) {
    const char* const periods[24] = {"-1",   "-2",  "0.01", "0.02", "0.03", "0.04",
                                     "0.05", "0.075", "0.1", "0.15", "0.2", "0.25",
                                     "0.3",  "0.4", "0.5",  "0.75", "1",    "1.5",
                                     "2",    "3",   "4",    "5",    "7.5",  "10"};
    for (int row = 1; row <= 24; ++row) {
        const float PERIOD = std::strtof(periods[row - 1], nullptr);
        EXPECT_EQ(orvika::find_period(PERIOD), row) << periods[row - 1];
    }
}

TEST(PeriodLookup, ValuesOffTheTableFindNoRow) {
    const float cases[] = {0.011f, 0.015f, 0.0f, -0.0f, -1.5f, 12.0f,
                           std::nextafter(0.2f, 1.0f), std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    for (float PERIOD : cases) {
        EXPECT_EQ(orvika::find_period(PERIOD), 0) << PERIOD;
    }
}

// The float nearest 0.075 is what the reader makes of "0.075"; the double
// 0.075 narrowed differently would not be, so check the neighbours miss.
TEST(PeriodLookup, NeighbouringFloatsOfATablePeriodMiss) {
    const float p = 0.075f;
    EXPECT_EQ(orvika::find_period(p), 8);
    EXPECT_EQ(orvika::find_period(std::nextafter(p, 0.0f)), 0);
    EXPECT_EQ(orvika::find_period(std::nextafter(p, 1.0f)), 0);
}

}  // namespace
