// The conditional spectrum over a fault's ruptures: one rupture gives the
// one-scenario spectrum at its epsilon; many give the level at T* with no
// deviation there, and weights from the hazard's rates of exceedance.

#include <orvika/fields.hpp>
#include <orvika/hazard.hpp>
#include <orvika/motion_map.hpp>
#include <orvika/scenario.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The tests below condition on 0.5 s, which is index 2 here; the index checks depend on this
// order.
const float periods[] = {0.1f, 0.2f, 0.5f, 1.0f, 2.0f};
const double east[] = {12.0}, north[] = {4.0};
// A Z1 of -999 asks for the model's default. The one-rupture test repeats these site values by
// hand in its scenario, so change both together.
const float V_S30[] = {400.0f}, F_VS[] = {0.0f}, Z1[] = {-999.0f};
const orvika::HazardSites site{east, north, V_S30, F_VS, Z1};

// Takes only the magnitudes from the list and leaves the other fields of the source at their
// defaults. F_RV = 1 must agree with the scenario built by hand in the first test.
orvika::FaultSource source(orvika::Rupture fault, orvika::MagnitudeList list) {
    orvika::FaultSource s;
    s.fault = fault;
    s.F_RV = 1.0f;
    s.magnitudes = list.magnitudes;
    return s;
}

// Works the answer out a second way, from the fault's distances through one record to its epsilon,
// and compares it with the source's spectrum.
TEST(SourceConditionalSpectrum, OfOneRuptureIsThatScenariosSpectrumAtItsEpsilon) {
    // A fault smaller than the rupture of M 6.5: the one rupture is the fault.
    const orvika::Rupture fault{0.0, 0.0, 30.0, 60.0f, 2.0f, 10.0, 5.0};
    const orvika::FaultSource s = source(fault, orvika::single_magnitude(6.5, 0.01));
    // With more than one rupture the result would be a weighted mix, and comparing it with a
    // single scenario would mean nothing.
    ASSERT_EQ(orvika::floating_ruptures(s).ruptures.size(), 1u);
    const double level = 0.3;
    const auto cs = orvika::conditional_spectrum(s, site, periods, 0.5f, level);
    ASSERT_FALSE(cs.error) << cs.error.message;

    const orvika::SiteDistances d = orvika::site_distances(fault, east[0], north[0]);
    const orvika::MapScenario at_star{0.5f, 6.5f, 1.0f, 0.0f, 0.0f, -999.0f};
    const orvika::ScenarioRecord record = orvika::map_record(at_star, fault, 400.0f, d);
    const orvika::ModelResults star = orvika::evaluate_scenario(record).results;
    // Epsilon counts the total sigmas between the log median and the log level; a level equal to
    // the median would give 0.
    const double eps = (std::log(level) - std::log(double(star.PSA))) / star.Total_Sigma;
    const auto one = orvika::conditional_spectrum(record, periods, 0.5f, eps);
    ASSERT_FALSE(one.error) << one.error.message;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(cs.value.mean_ln_PSA[i], one.value.mean_ln_PSA[i]) << i;
        EXPECT_NEAR(cs.value.sd_ln_PSA[i], one.value.sd_ln_PSA[i], 1e-15) << i;
    }
    EXPECT_DOUBLE_EQ(cs.value.mean_epsilon, eps);
    // The magnitude's rate, 0.01, times the normal probability of exceeding eps. At eps = 0 this
    // would be 0.01 * 0.5 = 0.005.
    EXPECT_DOUBLE_EQ(cs.value.rate, 0.01 * 0.5 * std::erfc(eps / std::sqrt(2.0)));
}

// Each rupture is conditioned on the same level at T*, so there the mean is ln 0.2, about -1.609,
// and the ruptures add no spread.
TEST(SourceConditionalSpectrum, OfManyRupturesIsTheLevelAtTStarAndTheHazardsRate) {
    const orvika::Rupture fault{0.0, 0.0, 0.0, 60.0f, 1.0f, 40.0, 15.0};
    const orvika::FaultSource s = source(fault, orvika::truncated_exponential(5.0, 7.0, 1.0, 0.05));
    for (double truncation : {orvika::no_truncation, 3.0}) {
        const double level = 0.2;
        const auto cs = orvika::conditional_spectrum(s, site, periods, 0.5f, level, truncation);
        ASSERT_FALSE(cs.error) << cs.error.message;
        EXPECT_GT(cs.value.ruptures, 1000u);
        EXPECT_NEAR(cs.value.mean_ln_PSA[2], std::log(level), 1e-12);
        // Looser than the bound on the mean because a deviation is a square root: a rounding error
        // of 1e-16 in the variance shows up as 1e-8.
        EXPECT_LT(cs.value.sd_ln_PSA[2], 1e-7);
        for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_GT(cs.value.sd_ln_PSA[i], 0.1) << i;
        orvika::HazardOptions options;
        // The hazard curve needs the truncation given to the spectrum, or the two rates would
        // count different tails.
        options.truncation = truncation;
        const double levels[] = {level};
        const float star[] = {0.5f};
        const auto curve = orvika::hazard_curves(s, site, star, levels, options);
        ASSERT_TRUE(curve.tally.error.empty()) << curve.tally.error;
        // The tolerance is relative to the rate, so it stays as strict when the rate is small.
        EXPECT_NEAR(cs.value.rate, curve.rate[0], 1e-12 * curve.rate[0]);
    }
}

TEST(SourceConditionalSpectrum, RefusesAPeriodCodeAndALevelNothingReaches) {
    const orvika::Rupture fault{0.0, 0.0, 0.0, 60.0f, 1.0f, 40.0, 15.0};
    const orvika::FaultSource s = source(fault, orvika::single_magnitude(6.0, 0.01));
    EXPECT_EQ(orvika::conditional_spectrum(s, site, periods, -2.0f, 0.2).error.problem,
              orvika::FieldsProblem::period_code);
    // ln 1e6 is about 13.8, beyond three sigmas above the median of these ruptures. With the tail
    // cut at 3 the rate is zero and there is nothing to weight by, so an error message is
    // expected.
    EXPECT_FALSE(orvika::conditional_spectrum(s, site, periods, 0.5f, 1e6, 3.0).error.message.empty());
}

}  // namespace
