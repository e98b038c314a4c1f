// The deaggregation: its bins hold the curve's rate at the level, bit for bit
// in total and within rounding bin by bin; one rupture's epsilon bins are the
// normal's intervals; the means are the contributions' means; no scatter puts
// each contribution in the bin of epsilon 0; bad bins are refused.
#include <orvika/hazard.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "core/normal_tail.hpp"
#include "tests/hazard/hazard_cases.hpp"

namespace {

using namespace hazard_cases;

// Deaggregated rates are checked against two references: the hazard curve for the same site,
// period and level, and bin contents worked out by hand from the normal tail for a fault with a
// single rupture. The rates lie in one flat array with magnitude outermost, then distance, then
// epsilon, so these edges give 4 * 5 * 6 cells and the tests index them by the strides 5 and 6.
// Changing the number of edges means changing those strides and the expected bin numbers too.
const std::vector<double> M_edges{5.0, 5.5, 6.0, 6.5, 7.0};
const std::vector<double> R_edges{0.0, 5.0, 10.0, 20.0, 40.0, 80.0};
// The outer epsilon bins also take what lies beyond their edges: the single-rupture test expects
// Q(2) in the last one, not Q(2) - Q(3). Without that the bins could not add up to an untruncated
// curve's rate.
const std::vector<double> eps_edges{-3.0, -1.0, 0.0, 0.5, 1.0, 2.0, 3.0};

// F_VS and Z1 keep the defaults of Sites, which spiral() leaves unchanged as well. V_S30 must hold
// one value per site here, not one shared by all.
Sites site_of(const Sites& sites, std::size_t s) {
    Sites one;
    one.east = {sites.east[s]};
    one.north = {sites.north[s]};
    one.V_S30 = {sites.V_S30[s]};
    return one;
}

TEST(Deaggregation, TheBinsHoldTheCurvesRate) {
    const orvika::FaultSource source = small_fault();
    const Sites sites = spiral(8);
    const std::vector<double> levels{0.01, 0.05, 0.2, 0.6};
    for (const double n : {orvika::no_truncation, 2.0, 0.0}) {
        orvika::HazardOptions options;
        options.truncation = n;
        for (const orvika::DeaggregationDistance metric :
             {orvika::DeaggregationDistance::R_Rup, orvika::DeaggregationDistance::R_JB}) {
            for (std::size_t s = 0; s < sites.east.size(); ++s) {
                const Sites one = site_of(sites, s);
                // With one site and one period, the curve's rates are indexed by the level alone.
                const std::vector<float> T{0.2f};
                const auto curve = orvika::hazard_curves(source, one.view(), T, levels, options);
                for (std::size_t j = 0; j < levels.size(); ++j) {
                    const auto d = orvika::deaggregate(source, one.view(), 0.2f, levels[j],
                                                       {M_edges, R_edges, eps_edges, metric}, options);
                    ASSERT_EQ(d.tally.error, "");
                    ASSERT_EQ(d.rate.size(), 4u * 5u * 6u);
                    // The total must equal the curve's rate exactly, whereas the bins split it
                    // into pieces added in another order and agree only to rounding. At a total of
                    // 0 the tolerance is 0 too, so the bins must then sum to exactly 0.
                    EXPECT_EQ(d.total_rate, curve.rate[j]) << "site " << s << " level " << j;
                    const double binned = std::accumulate(d.rate.begin(), d.rate.end(), 0.0);
                    EXPECT_NEAR(binned, d.total_rate, 1e-12 * d.total_rate) << "site " << s << " level " << j;
                    if (d.total_rate > 0.0) {
                        EXPECT_GE(d.mean_M, 5.0);
                        EXPECT_LE(d.mean_M, 7.0);
                        // Bin (2, 1, 3), for example, is element (2 * 5 + 1) * 6 + 3 = 69.
                        // Comparing rates and not indices accepts either of two bins that tie for
                        // the largest.
                        EXPECT_GE(d.rate[(d.modal_M * 5 + d.modal_R) * 6 + d.modal_epsilon],
                                  *std::max_element(d.rate.begin(), d.rate.end()));
                    }
                }
            }
        }
    }
}

TEST(Deaggregation, OneRupturesEpsilonBinsAreTheNormalsIntervals) {
    const orvika::FaultSource source = one_rupture(0.01);
    const auto rupture = orvika::floating_ruptures(source).ruptures[0];
    const Sites sites = spiral(4);
    const Sites one = site_of(sites, 2);
    // These are the distances the record was evaluated with; they give the expected distance bin
    // and mean below.
    orvika::SiteDistances d0;
    const auto o = record_step(source, rupture, one, 0, 1.0f, &d0);
    // The level half a standard deviation above the median.
    const double level = std::exp(std::log(static_cast<double>(o.results.PSA)) + 0.5 * o.results.Total_Sigma);
    // Taking exp and then log may move the value slightly off 0.5, so it is computed again from
    // the level. The exact comparison of the total rate depends on this.
    const double eps = (std::log(level) - std::log(static_cast<double>(o.results.PSA))) / o.results.Total_Sigma;
    const auto d = orvika::deaggregate(source, one.view(), 1.0f, level, {M_edges, R_edges, eps_edges});
    ASSERT_EQ(d.tally.error, "");
    const auto Q = orvika::hazard_detail::normal_tail;
    // M = 6 sits on an edge and belongs to the bin above it, number 2. The search runs over the
    // inner edges 5, 10, 20 and 40 only: a distance of 12 gives bin 2, and one past 80 would still
    // give the last bin, 4.
    const std::size_t m = 2, r = static_cast<std::size_t>(std::upper_bound(R_edges.begin() + 1, R_edges.end() - 1,
                                                                           d0.R_Rup) - (R_edges.begin() + 1));
    const double* cell = d.rate.data() + (m * 5 + r) * 6;
    // eps(y) = 0.5 (within rounding) lies in [0.5, 1): nothing below it.
    const double want[6] = {0.0, 0.0, eps < 0.5 ? 0.01 * (Q(eps) - Q(0.5)) : 0.0, 0.01 * (Q(std::max(eps, 0.5)) - Q(1.0)),
                            0.01 * (Q(1.0) - Q(2.0)), 0.01 * Q(2.0)};
    // The three filled bins hold about 0.00150, 0.00136 and 0.00023, which add up to 0.01 Q(0.5) =
    // 0.00309. If rounding leaves eps just under 0.5, the sliver between the two falls in bin 2.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(cell[k], want[k], 1e-17) << k;
    EXPECT_EQ(d.total_rate, 0.01 * Q(eps));
    EXPECT_DOUBLE_EQ(d.mean_M, 6.0);
    EXPECT_DOUBLE_EQ(d.mean_R, static_cast<double>(d0.R_Rup));
    EXPECT_NEAR(d.mean_epsilon, 0.5, 1e-12);
    // The mean of a standard normal above eps is its density there over its tail, about 0.352 /
    // 0.309 = 1.14 at 0.5. mean_epsilon is instead the epsilon at which the level is just reached.
    const double density = std::exp(-0.5 * eps * eps) / std::sqrt(2.0 * std::numbers::pi);
    EXPECT_NEAR(d.mean_epsilon_exceeding, density / Q(eps), 1e-12);
    EXPECT_EQ(d.modal_M, m);
    EXPECT_EQ(d.modal_R, r);
    EXPECT_EQ(d.modal_epsilon, 3u);
}

TEST(Deaggregation, NoScatterPutsEachContributionAtEpsilonZero) {
    const orvika::FaultSource source = small_fault();
    const Sites one = site_of(spiral(3), 1);
    orvika::HazardOptions options;
    options.truncation = 0.0;
    const auto d = orvika::deaggregate(source, one.view(), 0.2f, 0.05, {M_edges, R_edges, eps_edges}, options);
    ASSERT_EQ(d.tally.error, "");
    // A rate of 0 would let the loop below pass without testing anything.
    ASSERT_GT(d.total_rate, 0.0);
    for (std::size_t cell = 0; cell < 4 * 5; ++cell)
        for (std::size_t k = 0; k < 6; ++k)
            if (k != 2) {
                EXPECT_EQ(d.rate[cell * 6 + k], 0.0);
            }
    EXPECT_TRUE(std::isnan(d.mean_epsilon_exceeding));
}

TEST(Deaggregation, BadBinsAndLevelsAreRefused) {
    const orvika::FaultSource source = small_fault();
    const Sites one = site_of(spiral(3), 1);
    const std::vector<double> single{5.0}, falling{6.0, 5.0};
    struct Case {
        const char* name;
        orvika::DeaggregationBins bins;
        double level;
        const char* words;
    };
    // Each case spoils one argument and keeps the others valid, so the message can be traced to
    // it. The words are searched for as a fragment, which leaves the rest of the message free.
    const Case cases[] = {
        {"one edge", {single, R_edges, eps_edges}, 0.1, "magnitude_bins has 1 edges: bins need at least two"},
        {"falling", {M_edges, falling, eps_edges}, 0.1, "distance_bins edge 1 (5) is not above edge 0 (6)"},
        {"no epsilon", {M_edges, R_edges, {}}, 0.1, "epsilon_bins has 0 edges"},
        {"zero level", {M_edges, R_edges, eps_edges}, 0.0, "the level is 0"},
    };
    for (const Case& c : cases) {
        const auto d = orvika::deaggregate(source, one.view(), 0.2f, c.level, c.bins);
        EXPECT_NE(d.tally.error.find(c.words), std::string::npos) << c.name << ": " << d.tally.error;
    }
    // Bins and level are valid here, leaving the second site as the only reason to refuse.
    const Sites two = spiral(2);
    const auto d = orvika::deaggregate(source, two.view(), 0.2f, 0.1, {M_edges, R_edges, eps_edges});
    EXPECT_NE(d.tally.error.find("a deaggregation is of one site"), std::string::npos) << d.tally.error;
}

}  // namespace
