// Bad input to the fields and spectra is refused with a message.

#include <orvika/fields.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two sites a distance 1 apart, so their correlation stays below 1 and a Cholesky factor exists.
// Tests that need a bad layout change their own copy.
orvika::FieldSites two_sites() {
    orvika::FieldSites s;
    s.east = {0.0, 1.0};
    s.north = {0.0, 0.0};
    return s;
}

// The factorisation cases each change one argument of the call that later succeeds as f, so the
// reported problem can be traced to that argument.
TEST(BadInput, EachIsRefusedWithAMessage) {
    const float good[] = {1.0f}, code[] = {-2.0f}, untabled[] = {0.11f};
    EXPECT_EQ(orvika::factor_within_event(two_sites(), {}, false, orvika::FieldMethod::cholesky, 1).error.problem,
              orvika::FieldsProblem::no_periods);
    // The code -2 and the positive period 0.11 report the same problem; for -2 the message must
    // also carry the number.
    const auto minus_two = orvika::factor_within_event(two_sites(), code, false, orvika::FieldMethod::cholesky, 1);
    EXPECT_EQ(minus_two.error.problem, orvika::FieldsProblem::period_code);
    EXPECT_NE(minus_two.error.message.find("-2"), std::string::npos) << minus_two.error.message;
    EXPECT_EQ(orvika::factor_within_event(two_sites(), untabled, false, orvika::FieldMethod::cholesky, 1).error.problem,
              orvika::FieldsProblem::period_code);
    // The same sites and period pass under cholesky below, so the method alone causes this
    // refusal.
    const auto list = orvika::factor_within_event(two_sites(), good, false, orvika::FieldMethod::circulant, 1);
    EXPECT_EQ(list.error.problem, orvika::FieldsProblem::bad_method);
    EXPECT_FALSE(list.error.message.empty());

    // One site past the limit, all at the origin. Coinciding sites would also fail as not positive
    // definite, so expecting too_many_sites pins down that the count is tested before the
    // factorisation.
    orvika::FieldSites many;
    many.east.assign(orvika::cholesky_site_limit + 1, 0.0);
    many.north.assign(orvika::cholesky_site_limit + 1, 0.0);
    const auto too_many = orvika::factor_within_event(many, good, false, orvika::FieldMethod::cholesky, 1);
    EXPECT_EQ(too_many.error.problem, orvika::FieldsProblem::too_many_sites);
    EXPECT_NE(too_many.error.message.find("circulant"), std::string::npos) << too_many.error.message;

    // Both sites now lie at (0, 0). At distance 0 the correlation is 1, the matrix is all ones,
    // and the second pivot is 1 - 1 * 1 = 0.
    orvika::FieldSites same = two_sites();
    same.east[1] = 0.0;
    EXPECT_EQ(orvika::factor_within_event(same, good, false, orvika::FieldMethod::cholesky, 1).error.problem,
              orvika::FieldsProblem::not_positive_definite);

    const auto f = orvika::factor_within_event(two_sites(), good, false, orvika::FieldMethod::cholesky, 1);
    // Everything below draws from f.value, so the test stops here if the factorisation failed.
    ASSERT_FALSE(f.error);
    // The third option is the number of realizations and the fourth the truncation: 0 realizations
    // and a truncation of -1 are refused, while the 2 and 0.0 of the last call pass.
    EXPECT_EQ(orvika::draw_residual_fields(f.value, {1, 0, 0, 0.0}, 1).error.problem,
              orvika::FieldsProblem::bad_realizations);
    EXPECT_EQ(orvika::draw_residual_fields(f.value, {1, 0, 2, -1.0}, 1).error.problem,
              orvika::FieldsProblem::bad_truncation);

    // Draws for periods or sites the factorisation was not made for.
    const orvika::Rupture rupture{-10.0, 10.0, 90.0, 60.0f, 2.0f, 20.0, 12.0};
    const orvika::MapScenario scenario{0.0f, 6.5f, 0.0f, 0.0f, 0.0f, -999.0f};
    const float other[] = {2.0f}, one_velocity[] = {400.0f}, three_velocities[] = {400.0f, 500.0f, 600.0f};
    // f was made for the period 1.0 and two sites, so the period 2.0 does not fit it.
    EXPECT_EQ(orvika::ground_motion_fields(rupture, scenario, other, one_velocity, f.value, {1, 0, 2, 0.0}, 1)
                  .error.problem,
              orvika::FieldsProblem::factor_mismatch);
    // Three velocities cannot belong to two sites, whereas a single one is accepted, as the next
    // call shows.
    EXPECT_EQ(orvika::ground_motion_fields(rupture, scenario, good, three_velocities, f.value, {1, 0, 2, 0.0}, 1)
                  .error.problem,
              orvika::FieldsProblem::factor_mismatch);
    // The control: the same call with matching period and velocity succeeds, so the two refusals
    // above come from the mismatch.
    EXPECT_FALSE(orvika::ground_motion_fields(rupture, scenario, good, one_velocity, f.value, {1, 0, 2, 0.0}, 1).error);
}

// The distances respect the model's checks: R_JB 15 does not exceed R_Rup 20, and R_Rup is not
// less than Z_TOR 3. The period is not set, since the spectrum gets its periods as an argument.
orvika::ScenarioRecord scenario() {
    orvika::ScenarioRecord r;
    r.M = 6.5f;
    r.DIP = 45.0f;
    r.Z_TOR = 3.0f;
    r.V_S30 = 400.0f;
    r.F_VS = 1.0f;
    r.Z1 = 800.0f;
    r.R_Rup = 20.0f;
    r.R_JB = 15.0f;
    r.R_x = 10.0f;
    r.F_RV = 1.0f;
    return r;
}

// Index 1 is T* = 0.2 s. A period's correlation with itself is exactly 1, so the deviation is
// sigma * sqrt(1 - 1) = 0 and the mean is the log median plus 1.5 sigma; both can be compared
// exactly.
TEST(ConditionalSpectrum, IsTheTargetAtTStarWithNoDeviation) {
    const float periods[] = {0.1f, 0.2f, 0.5f, 1.0f, 2.0f};
    const auto cs = orvika::conditional_spectrum(scenario(), periods, 0.2f, 1.5);
    ASSERT_FALSE(cs.error) << cs.error.message;
    const orvika::ModelResults& w = cs.value.outcomes[1].results;
    EXPECT_EQ(cs.value.sd_ln_PSA[1], 0.0);
    EXPECT_EQ(cs.value.mean_ln_PSA[1], std::log(double(w.PSA)) + 1.5 * double(w.Total_Sigma));
    // Index 1 is left out because its deviation is zero. T* is written as the double 0.2 because
    // correlation_period gives the decimal value, not the widened float.
    for (std::size_t k : {0u, 2u, 3u, 4u}) {
        const double rho = orvika::period_correlation(orvika::correlation_period(periods[k]), 0.2);
        const orvika::ModelResults& v = cs.value.outcomes[k].results;
        EXPECT_EQ(cs.value.rho[k], rho);
        EXPECT_EQ(cs.value.sd_ln_PSA[k], double(v.Total_Sigma) * std::sqrt(1 - rho * rho));
        EXPECT_GT(cs.value.sd_ln_PSA[k], 0.0);
    }
}

TEST(ConditionalSpectrum, RefusesThePeriodWithoutOne) {
    const float periods[] = {0.1f, -2.0f};
    EXPECT_EQ(orvika::conditional_spectrum(scenario(), periods, 0.2f, 1.0).error.problem,
              orvika::FieldsProblem::period_code);
    // Here the list is fine and T* itself is the code, so both places a period can enter are
    // covered.
    const float fine[] = {0.1f};
    EXPECT_EQ(orvika::conditional_spectrum(scenario(), fine, -2.0f, 1.0).error.problem,
              orvika::FieldsProblem::period_code);
}

}  // namespace
