// Many fields' sample statistics against the model of the scatter.
//
// Each check is the mean over N independent realizations of x y (or x^2),
// x and y jointly normal with unit variances, whose variance is 1 + rho^2
// <= 2: the sample mean lies within 6 sqrt(2 / N) of its expectation with
// probability 1 - 2e-9 by the central limit theorem (N = 200,000 here,
// where its error is far below that), and the file's 30-odd checks all pass
// with probability above 1 - 1e-7. The bound is 0.019, where a wrong range b
// (the clustered one, 0.285 against 0.67 at 5 km and 0.2 s) or a missing p
// (the total residual's variance 1.49 on V_S30 = 200 m/s, where NL0 is
// -0.57) is far outside it; the tests show both outside.

#include <orvika/fields.hpp>
#include <orvika/scenario.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::size_t N = 200000;
const double bound = 6 * std::sqrt(2.0 / N);

orvika::FieldSites sites() {
    orvika::FieldSites s;
    s.east = {0.0, 5.0, 15.0, 0.0};
    s.north = {0.0, 0.0, 0.0, 30.0};
    return s;
}

const float periods[] = {0.2f, 1.0f};

template <class F>
double mean_over(F value) {
    double sum = 0.0;
    for (std::size_t r = 0; r < N; ++r) sum += value(r);
    return sum / N;
}

struct Draw {
    orvika::WithinEventFactor factor;
    orvika::GroundMotionFields g;
};

const Draw& draw() {
    static const Draw d = [] {
        Draw out;
        auto f = orvika::factor_within_event(sites(), periods, false, orvika::FieldMethod::cholesky, 0);
        out.factor = f.value;
        orvika::Rupture rupture{-10.0, 10.0, 90.0, 60.0f, 2.0f, 20.0, 12.0};
        orvika::MapScenario scenario{0.0f, 6.5f, 0.0f, 0.0f, 0.0f, -999.0f};
        const float V_S30[] = {200.0f};
        auto g = orvika::ground_motion_fields(rupture, scenario, periods, V_S30, out.factor, {2027, 0, N, 0.0}, 0);
        out.g = std::move(g.value);
        return out;
    }();
    return d;
}

TEST(FieldStatistics, BetweenEventTermsHaveUnitVarianceAndThePeriodsCorrelation) {
    const auto& eta = draw().g.residuals.eta;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(mean_over([&](std::size_t r) { return double(eta[r * 2 + i]); }), 0.0, bound / std::sqrt(2.0));
        EXPECT_NEAR(mean_over([&](std::size_t r) { return double(eta[r * 2 + i]) * eta[r * 2 + i]; }), 1.0, bound);
    }
    EXPECT_NEAR(mean_over([&](std::size_t r) { return double(eta[r * 2]) * eta[r * 2 + 1]; }),
                orvika::period_correlation(0.2, 1.0), bound);
}

TEST(FieldStatistics, WithinEventTermsHaveTheSpatialAndThePeriodCorrelations) {
    const auto& e = draw().g.residuals.epsilon;
    const auto at = [&](std::size_t r, std::size_t i, std::size_t s) { return double(e[(r * 2 + i) * 4 + s]); };
    const double periods_s[] = {0.2, 1.0};
    const orvika::FieldSites where = sites();
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t s = 0; s < 4; ++s) {
            EXPECT_NEAR(mean_over([&](std::size_t r) { return at(r, i, s); }), 0.0, bound / std::sqrt(2.0));
            EXPECT_NEAR(mean_over([&](std::size_t r) { return at(r, i, s) * at(r, i, s); }), 1.0, bound);
        }
        for (std::size_t s = 1; s < 4; ++s) {
            const double h = std::hypot(where.east[s] - where.east[0], where.north[s] - where.north[0]);
            EXPECT_NEAR(mean_over([&](std::size_t r) { return at(r, i, 0) * at(r, i, s); }),
                        orvika::within_event_spatial_correlation(periods_s, i, h, false), bound)
                << "period " << i << " distance " << h;
        }
    }
    // The bound tells the right range from the clustered one.
    const double sample = mean_over([&](std::size_t r) { return at(r, 0, 0) * at(r, 0, 1); });
    EXPECT_GT(std::fabs(sample - orvika::spatial_correlation(5.0, 0.2, true)), 10 * bound);
    // The shorter period's spatial correlation is exactly the model's own.
    EXPECT_EQ(orvika::within_event_spatial_correlation(periods_s, 0, 5.0, false),
              orvika::spatial_correlation(5.0, 0.2, false));
    for (std::size_t s = 0; s < 4; ++s)
        EXPECT_NEAR(mean_over([&](std::size_t r) { return at(r, 0, s) * at(r, 1, s); }),
                    orvika::period_correlation(0.2, 1.0), bound);
}

TEST(FieldStatistics, TotalResidualsHaveTheModelsSigmaAndCorrelation) {
    const auto& g = draw().g;
    const auto total = [&](std::size_t r, std::size_t i, std::size_t s) {
        const orvika::ModelResults& w = g.outcomes[i * 4 + s].results;
        return (std::log(double(g.PSA[(r * 2 + i) * 4 + s])) - std::log(double(w.PSA))) / w.Total_Sigma;
    };
    ASSERT_LT(g.outcomes[0].results.NL0, -0.2f);  // a soft site: p = 1 + NL0 well below 1
    for (std::size_t s = 0; s < 4; ++s) {
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(mean_over([&](std::size_t r) { return total(r, i, s) * total(r, i, s); }), 1.0, bound);
        // Across periods: rho (a1 a2 + b1 b2), a = p Tau / Total_Sigma, b = Sigma_N0 / Total_Sigma.
        double ab = 0.0;
        const orvika::ModelResults& w1 = g.outcomes[s].results;
        const orvika::ModelResults& w2 = g.outcomes[4 + s].results;
        ab = (1.0 + w1.NL0) * w1.Tau / w1.Total_Sigma * (1.0 + w2.NL0) * w2.Tau / w2.Total_Sigma +
             double(w1.Sigma_N0) / w1.Total_Sigma * w2.Sigma_N0 / w2.Total_Sigma;
        EXPECT_NEAR(mean_over([&](std::size_t r) { return total(r, 0, s) * total(r, 1, s); }),
                    orvika::period_correlation(0.2, 1.0) * ab, bound);
        // Without p the same draws' residual has a variance the bound refuses.
        const auto without_p = [&](std::size_t r) {
            const double t = (double(w1.Tau) * g.residuals.eta[r * 2] +
                              double(w1.Sigma_N0) * g.residuals.epsilon[(r * 2) * 4 + s]) / w1.Total_Sigma;
            return t * t;
        };
        EXPECT_GT(std::fabs(mean_over(without_p) - 1.0), 5 * bound);
    }
}

}  // namespace
