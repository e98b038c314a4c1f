// The distances on cases worked out by hand: a vertical strike-slip rupture,
// a buried one, and a rupture dipping 45 degrees with sites on its trace,
// over it, over its bottom edge, beyond it, on the footwall, off either end
// and far away. Each case also turned to several strikes and moved away from
// the origin, where the expected values stay the same.
#include <orvika/rupture.hpp>
#include <orvika/scenario.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

using orvika::Rupture;
using orvika::SiteDistances;

constexpr double root2 = std::numbers::sqrt2;

struct Case {
    const char* what;
    float DIP, Z_TOR;
    double length, width;
    double across, along;  // the site, from the top edge's first end
    double R_Rup, R_JB, R_x;
};

// Length 40 along the strike. The 45-degree rupture: Z_TOR 2, width 10 root 2,
// so its surface projection is 10 km wide and its bottom edge 12 km deep.
const Case cases[] = {
    {"vertical, beside the trace", 90, 0, 40, 15, 5, 20, 5, 5, 5},
    {"vertical, the other side", 90, 0, 40, 15, -5, 20, 5, 5, -5},
    {"vertical, on the trace", 90, 0, 40, 15, 0, 20, 0, 0, 0},
    {"vertical, off the first end", 90, 0, 40, 15, 3, -4, 5, 5, 3},
    {"vertical, off the far end", 90, 0, 40, 15, 0, 50, 10, 10, 0},
    {"vertical, buried", 90, 3, 40, 15, 4, 20, 5, 4, 4},
    {"vertical, buried, over the trace", 90, 3, 40, 15, 0, 20, 3, 0, 0},
    {"dipping, on the trace", 45, 2, 40, 10 * root2, 0, 20, 2, 0, 0},
    {"dipping, over the rupture", 45, 2, 40, 10 * root2, 5, 20, 7 / root2, 0, 5},
    {"dipping, over the bottom edge", 45, 2, 40, 10 * root2, 10, 20, 12 / root2, 0, 10},
    {"dipping, beyond the bottom edge", 45, 2, 40, 10 * root2, 30, 20, std::sqrt(544.0), 20, 30},
    {"dipping, on the footwall", 45, 2, 40, 10 * root2, -6, 20, std::sqrt(40.0), 6, -6},
    {"dipping, off the far end, over the plane's line", 45, 2, 40, 10 * root2, 5, 43, std::sqrt(33.5), 3, 5},
    {"dipping, off the first end, footwall corner", 45, 2, 40, 10 * root2, -3, -4, std::sqrt(29.0), 5, -3},
    {"dipping, far away", 45, 2, 40, 10 * root2, 300, 20, std::sqrt(290.0 * 290.0 + 144.0), 290, 300},
    {"horizontal, under the site", 0, 5, 40, 10, 4, 20, 5, 0, 4},
    {"a point source", 90, 6, 0, 0, 8, 0, 10, 8, 8},
};

// Within 2 ulps of the float nearest the exact value, or 1e-9 km of it.
void expect_close(double expected, float got, const std::string& what) {
    const double ulp = std::nextafter(static_cast<float>(expected), INFINITY) - static_cast<float>(expected);
    EXPECT_LE(std::fabs(static_cast<double>(got) - expected), std::fmax(2.0 * ulp, 1e-9))
        << what << ": expected " << expected << ", got " << got;
}

class ClosedForm : public testing::TestWithParam<Case> {};

TEST_P(ClosedForm, verify_distances_at_every_strike_and_place) {
    const Case& c = GetParam();
    for (double strike : {0.0, 30.0, 90.0, 180.0, 200.0, 315.0, -45.0, 720.0}) {
        for (auto [east0, north0] : {std::pair{0.0, 0.0}, std::pair{-120.5, 33.25}}) {
            const double s = strike * std::numbers::pi / 180.0;
            const Rupture r{east0, north0, strike, c.DIP, c.Z_TOR, c.length, c.width};
            ASSERT_EQ(orvika::rupture_problem(r), orvika::RuptureProblem::none);
            const double east = east0 + c.along * std::sin(s) + c.across * std::cos(s);
            const double north = north0 + c.along * std::cos(s) - c.across * std::sin(s);
            const SiteDistances d = orvika::site_distances(r, east, north);
            const std::string what = std::string(c.what) + " at strike " + std::to_string(strike);
            expect_close(c.R_Rup, d.R_Rup, what + ", R_Rup");
            expect_close(c.R_JB, d.R_JB, what + ", R_JB");
            expect_close(c.R_x, d.R_x, what + ", R_x");
            EXPECT_LE(d.R_JB, d.R_Rup) << what;
            EXPECT_GE(d.R_Rup, c.Z_TOR) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedForm, testing::ValuesIn(cases));

// At strike 0 from the origin every value above is exact in double, so the
// floats are the nearest ones, and a zero is +0 (a scenario file cannot
// carry -0).
TEST(ClosedForm, verify_exact_floats_where_the_arithmetic_is_exact) {
    const Rupture vertical{0, 0, 0, 90, 0, 40, 15};
    for (double across : {5.0, -5.0, 0.0, -0.0}) {
        const SiteDistances d = orvika::site_distances(vertical, across, 20);
        EXPECT_EQ(d.R_x, static_cast<float>(across));
        EXPECT_EQ(d.R_JB, std::fabs(static_cast<float>(across)));
        EXPECT_EQ(d.R_Rup, d.R_JB);
        if (across == 0.0) {
            EXPECT_FALSE(std::signbit(d.R_x));
        }
        EXPECT_FALSE(std::signbit(d.R_JB));
    }
    const SiteDistances corner = orvika::site_distances(vertical, 3, -4);
    EXPECT_EQ(corner.R_JB, 5.0f);
    EXPECT_EQ(corner.R_Rup, 5.0f);
    // A westward strike turns a zero product negative: still +0.
    const Rupture west{0, 0, 270, 90, 0, 40, 15};
    EXPECT_FALSE(std::signbit(orvika::site_distances(west, -20, 0).R_x));
}

TEST(ClosedForm, verify_the_record_step_accepts_what_the_distances_give) {
    // A buried rupture, its top 0.1 km down, and sites over the trace at the
    // float nearest 0.1, where the depth is the whole distance.
    const Rupture r{0, 0, 17, 70, 0.1f, 30, 12};
    for (double across : {0.0, 1e-9, -1e-9, 1e-12}) {
        const SiteDistances d = orvika::site_distances(r, across * std::cos(0.3), 10);
        orvika::ScenarioRecord record{0.2f, 6.5f, 0, 0, r.Z_TOR, r.DIP, 760, 0, -999, d.R_Rup, d.R_JB, d.R_x};
        EXPECT_EQ(orvika::evaluate_scenario(record).status, orvika::ScenarioStatus::ok) << across;
        EXPECT_GE(d.R_Rup, r.Z_TOR);
    }
}

struct ProblemCase {
    Rupture rupture;
    orvika::RuptureProblem problem;
};

TEST(RuptureProblem, verify_each_problem_is_named) {
    using P = orvika::RuptureProblem;
    const ProblemCase problems[] = {
        {{0, 0, 0, 90, 0, 10, 10}, P::none},
        {{0, 0, 0, 0, 0, 0, 0}, P::none},
        {{0, 0, 0, 90.5f, 0, 10, 10}, P::dip_out_of_range},
        {{0, 0, 0, -1, 0, 10, 10}, P::dip_out_of_range},
        {{0, 0, 0, 45, -0.5f, 10, 10}, P::z_tor_negative},
        {{0, 0, 0, 45, 0, -1, 10}, P::negative_size},
        {{0, 0, 0, 45, 0, 10, -1}, P::negative_size},
        {{NAN, 0, 0, 45, 0, 10, 10}, P::not_finite},
        {{0, 0, INFINITY, 45, 0, 10, 10}, P::not_finite},
        {{0, 0, 0, NAN, 0, 10, 10}, P::not_finite},
    };
    for (const ProblemCase& c : problems) {
        EXPECT_EQ(orvika::rupture_problem(c.rupture), c.problem);
        EXPECT_EQ(orvika::rupture_problem_text(c.problem).empty(), c.problem == P::none);
    }
}

}  // namespace
