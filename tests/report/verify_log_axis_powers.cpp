// A decade of the plot's log axes is the double a decimal reader makes of it,
// so that a value printed on a whole decade ("0.0100", "100.0000") lies on
// its grid line, not a hair past it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "report/log_axis.hpp"

namespace {

TEST(LogAxisPowers, DecadesUpTo10To22EitherWayAreTheDecimalReadersDoubles) {
    for (int k = -22; k <= 22; ++k) {
        const double read = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        EXPECT_EQ(orvika::report::power_of_ten(k), read) << k;
    }
}

TEST(LogAxisPowers, ValuesOnWholeDecadesStayInsideTheirRange) {
    const auto range = orvika::report::decade_range(0.01, 100.0);
    EXPECT_EQ(range.low, -2);
    EXPECT_EQ(range.high, 2);
    const auto tight = orvika::report::decade_range(1e-20, 1e-20);
    EXPECT_EQ(tight.low, -20);
    EXPECT_EQ(tight.high, -19);
}

TEST(LogAxisPowers, OneAxisLabelsEveryDecadeInOneForm) {
    using orvika::report::axis_decade_label;
    using orvika::report::DecadeRange;
    struct Case {
        DecadeRange range;
        int k;
        const char* label;
    };
    const Case cases[] = {
        {{-3, 1}, -3, "0.001"}, {{-3, 1}, 1, "10"},     {{-6, 6}, -6, "0.000001"},
        {{-6, 6}, 6, "1000000"}, {{-7, -3}, -5, "1e-5"}, {{-7, -3}, -7, "1e-7"},
        {{0, 7}, 2, "1e2"},      {{-8, 8}, 0, "1e0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(axis_decade_label(c.k, c.range), c.label) << c.range.low << ".." << c.range.high << " " << c.k;
    }
}

}  // namespace
