// The correlation models at points worked by hand from their formulas, and
// the periods the scenario codes stand for.

#include <orvika/fields.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct PeriodPair {
    double T1, T2, rho;  // rho from the formulas, evaluated in double with the C library's maths
    const char* branch;
};

// Each branch of Baker and Jayaram (2008): C2 below 0.109 s, C1 above it,
// min(C2, C4) below 0.2 s, C4 otherwise.
constexpr PeriodPair pairs[] = {
    {0.05, 0.08, 0.957195313844641, "C2"},   {0.5, 1.0, 0.7490206380670168, "C1"},
    {0.1, 0.15, 0.8843515529048606, "min"},  {0.15, 0.12, 0.9184202214102595, "min"},
    {0.1, 1.0, 0.27905447611989453, "C4"},   {0.01, 10.0, 0.05764139146559094, "C4"},
    {0.2, 0.3, 0.8521438648124793, "C1"},
};

TEST(PeriodCorrelation, MatchesTheFormulasOnEveryBranch) {
    for (const PeriodPair& p : pairs) {
        EXPECT_NEAR(orvika::period_correlation(p.T1, p.T2), p.rho, 4e-15) << p.branch << " " << p.T1 << " " << p.T2;
        EXPECT_EQ(orvika::period_correlation(p.T1, p.T2), orvika::period_correlation(p.T2, p.T1));
    }
}

TEST(PeriodCorrelation, IsOneExactlyForAPeriodWithItselfAndNaNOutsideTheRange) {
    for (double T : {0.01, 0.109, 0.2, 1.0, 10.0}) EXPECT_EQ(orvika::period_correlation(T, T), 1.0) << T;
    EXPECT_TRUE(std::isnan(orvika::period_correlation(0.005, 1.0)));
    EXPECT_TRUE(std::isnan(orvika::period_correlation(1.0, 10.5)));
    EXPECT_TRUE(std::isnan(orvika::period_correlation(NAN, 1.0)));
}

TEST(SpatialCorrelation, UsesEachRangeOfJayaramAndBaker) {
    EXPECT_DOUBLE_EQ(orvika::spatial_range(0.5, false), 8.5 + 17.2 * 0.5);
    EXPECT_DOUBLE_EQ(orvika::spatial_range(0.5, true), 40.7 - 15.0 * 0.5);
    EXPECT_DOUBLE_EQ(orvika::spatial_range(2.0, false), 22.0 + 3.7 * 2.0);
    EXPECT_DOUBLE_EQ(orvika::spatial_range(2.0, true), 22.0 + 3.7 * 2.0);
    EXPECT_DOUBLE_EQ(orvika::spatial_range(1.0, false), 25.7);  // 1 s is on the long side
    EXPECT_NEAR(orvika::spatial_correlation(10.0, 0.5, false), 0.17301344600847166, 1e-15);
    EXPECT_NEAR(orvika::spatial_correlation(10.0, 0.5, true), 0.4051027834282342, 1e-15);
    EXPECT_NEAR(orvika::spatial_correlation(10.0, 2.0, false), 0.360447788597821, 1e-15);
    EXPECT_EQ(orvika::spatial_correlation(0.0, 3.0, false), 1.0);
}

TEST(CorrelationPeriod, TakesMinusOneAsTheShortestPeriodAndRefusesMinusTwo) {
    EXPECT_EQ(orvika::correlation_period(-1.0f), 0.01);
    EXPECT_EQ(orvika::correlation_period(0.01f), 0.01);  // the decimal, not the float below it
    EXPECT_EQ(orvika::correlation_period(0.075f), 0.075);
    EXPECT_EQ(orvika::correlation_period(10.0f), 10.0);
    EXPECT_TRUE(std::isnan(orvika::correlation_period(-2.0f)));
    EXPECT_TRUE(std::isnan(orvika::correlation_period(0.0f)));
}

TEST(WithinEventSpatialCorrelation, IsThePeriodsOwnForOnePeriodAndMixesRangesForSeveral) {
    const double one[] = {0.5};
    EXPECT_DOUBLE_EQ(orvika::within_event_spatial_correlation(one, 0, 10.0, false),
                     orvika::spatial_correlation(10.0, 0.5, false));
    const double two[] = {0.5, 2.0};
    // The first period's basis is its own; the second's mixes in the first's
    // shorter range: rho^2 e^{-3h/b1} + (1 - rho^2) e^{-3h/b2}.
    const double rho = orvika::period_correlation(0.5, 2.0);
    EXPECT_DOUBLE_EQ(orvika::within_event_spatial_correlation(two, 0, 10.0, false),
                     orvika::spatial_correlation(10.0, 0.5, false));
    EXPECT_NEAR(orvika::within_event_spatial_correlation(two, 1, 10.0, false),
                rho * rho * orvika::spatial_correlation(10.0, 0.5, false) +
                    (1 - rho * rho) * orvika::spatial_correlation(10.0, 2.0, false),
                1e-15);
}

}  // namespace
