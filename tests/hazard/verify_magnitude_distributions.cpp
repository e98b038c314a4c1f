// The magnitude distributions give the rates their formulas give, worked in
// long double here; the moment balance matches the worked figures; each bad
// input is refused with words that say what and why.
#include <orvika/hazard.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using orvika::MagnitudeList;

// The share of the truncated distribution between lo and hi: the difference of two exponentials
// over the same difference for the whole range, so that the bins add up to 1. For b = 0.9 the bin
// from 5.0 to 5.1 on a range of 2.5 has (1 - 10^-0.09) / (1 - 10^-2.25) = 0.1882. With b = 0 it is
// 0 / 0, so that case has a test of its own.
long double exponential_share(long double lo, long double hi, long double m_min, long double m_max, long double b) {
    const long double beta = b * std::log(10.0L);
    return (std::exp(-beta * (lo - m_min)) - std::exp(-beta * (hi - m_min))) /
           (1.0L - std::exp(-beta * (m_max - m_min)));
}

// Written with erfc of -z instead of 1 minus the upper tail, which would lose digits for z far
// below 0.
long double normal_cdf(long double z) { return 0.5L * std::erfc(-z / std::sqrt(2.0L)); }

// 2.5 magnitude units in steps of 0.1 make 25 bins, each listed at its middle, from 5.05 on.
TEST(MagnitudeDistributions, TruncatedExponentialBinsFollowTheFormula) {
    const MagnitudeList list = orvika::truncated_exponential(5.0, 7.5, 0.9, 0.2, 0.1);
    ASSERT_EQ(list.error, "");
    ASSERT_EQ(list.magnitudes.size(), 25u);
    long double total = 0.0L;
    for (std::size_t k = 0; k < 25; ++k) {
        const long double lo = 5.0L + 0.1L * k, hi = lo + 0.1L;
        EXPECT_NEAR(list.magnitudes[k].M, 5.05 + 0.1 * static_cast<double>(k), 1e-12);
        const long double want = 0.2L * exponential_share(lo, hi, 5.0L, 7.5L, 0.9L);
        // The ratio is checked, not the difference, because the rates fall by 10^(0.9 x 2.4),
        // about 145 times, from the first bin to the last. One absolute tolerance would be far
        // looser for the last bins.
        EXPECT_NEAR(static_cast<double>(list.magnitudes[k].rate / want), 1.0, 1e-12) << "bin " << k;
        total += list.magnitudes[k].rate;
    }
    EXPECT_NEAR(static_cast<double>(total), 0.2, 1e-15);  // the rate of M >= m_min
}

// At b = 0 the exponential's limit is a uniform distribution, so each bin gets its width over the
// range: 0.25 / 1.0 of 0.3, or 0.075.
TEST(MagnitudeDistributions, ZeroBValueSharesTheRateEvenly) {
    const MagnitudeList list = orvika::truncated_exponential(6.0, 7.0, 0.0, 0.3, 0.25);
    ASSERT_EQ(list.error, "");
    ASSERT_EQ(list.magnitudes.size(), 4u);
    for (const auto& m : list.magnitudes) EXPECT_DOUBLE_EQ(m.rate, 0.3 * 0.25);
}

TEST(MagnitudeDistributions, TruncatedNormalBinsAreTheNormalsProbabilities) {
    const MagnitudeList list = orvika::truncated_normal(6.4, 0.25, 6.0, 7.0, 0.04, 0.1);
    ASSERT_EQ(list.error, "");
    ASSERT_EQ(list.magnitudes.size(), 10u);
    // The probability between the limits, which lie 1.6 sigma below the mean and 2.4 above: 0.9918
    // - 0.0548 = 0.937. Dividing by it gives the bins the full 0.04 in spite of the tails cut off.
    const long double whole = normal_cdf((7.0L - 6.4L) / 0.25L) - normal_cdf((6.0L - 6.4L) / 0.25L);
    double total = 0.0;
    for (std::size_t k = 0; k < 10; ++k) {
        const long double lo = 6.0L + 0.1L * k, hi = lo + 0.1L;
        const long double want = 0.04L * (normal_cdf((hi - 6.4L) / 0.25L) - normal_cdf((lo - 6.4L) / 0.25L)) / whole;
        EXPECT_NEAR(static_cast<double>(list.magnitudes[k].rate / want), 1.0, 1e-12) << "bin " << k;
        total += list.magnitudes[k].rate;
    }
    EXPECT_NEAR(total, 0.04, 1e-15);
}

TEST(MagnitudeDistributions, MomentBalanceGivesTheWorkedRates) {
    // A 25 km x 12 km fault slipping 2 mm a year.
    const MagnitudeList at_65 = orvika::balance_moment(orvika::single_magnitude(6.5, 1.0), 300.0, 2.0);
    // Half a magnitude less means 10^(1.5 x 0.5) = 5.62 times less moment, so the same slip needs
    // 5.62 times the rate: 0.0028528 x 5.62 = 0.01604. The rate of 1.0 passed in does not survive
    // the scaling.
    const MagnitudeList at_60 = orvika::balance_moment(orvika::single_magnitude(6.0, 1.0), 300.0, 2.0);
    ASSERT_EQ(at_65.error, "");
    EXPECT_NEAR(at_65.magnitudes[0].rate, 0.0028528, 5e-8);
    EXPECT_NEAR(at_60.magnitudes[0].rate, 0.016043, 5e-7);
    // A distribution's own rates give only its shape.
    const MagnitudeList shape = orvika::truncated_exponential(5.0, 7.0, 1.0, 1.0);
    const MagnitudeList scaled = orvika::balance_moment(shape, 300.0, 2.0, 3.2e10);
    double moment = 0.0;
    // Every bin must be scaled by the same factor as bin 0, which keeps the shape, while the sum
    // of rate x moment is gathered for the check below.
    for (std::size_t k = 0; k < shape.magnitudes.size(); ++k) {
        EXPECT_NEAR(scaled.magnitudes[k].rate / shape.magnitudes[k].rate,
                    scaled.magnitudes[0].rate / shape.magnitudes[0].rate, 1e-12);
        moment += scaled.magnitudes[k].rate * orvika::seismic_moment(scaled.magnitudes[k].M);
    }
    // The area goes from km2 to m2 (300e6) and the slip from mm to m (2e-3), so the yearly moment
    // to match is 3.2e10 x 300e6 x 2e-3 = 1.92e16 N m.
    EXPECT_NEAR(moment / (3.2e10 * 300e6 * 2e-3), 1.0, 1e-13);
}

TEST(MagnitudeDistributions, TablesAreTakenAsGiven) {
    // The rates rise and then fall: a table need not decrease with magnitude. The comparisons
    // below are exact, since the values should come back without any arithmetic.
    const std::vector<double> M{6.8, 7.0, 7.2}, rates{0.001, 0.002, 0.0005};
    const MagnitudeList list = orvika::tabulated_magnitudes(M, rates);
    ASSERT_EQ(list.error, "");
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(list.magnitudes[k].M, M[k]);
        EXPECT_EQ(list.magnitudes[k].rate, rates[k]);
    }
}

struct Refusal {
    const char* name;
    // A std::function because some cases capture the vectors of the test, which a plain function
    // pointer could not do.
    std::function<MagnitudeList()> make;
    std::vector<std::string> words;  // each must be in the message
};

TEST(MagnitudeDistributions, BadInputIsRefusedSayingWhatAndWhy) {
    // negative is as long as two, so that case gets past the check on lengths and reaches the one
    // on the sign; one is shorter and is meant to fail on length.
    const std::vector<double> two{6.0, 6.5}, one{0.1}, negative{0.1, -0.2};
    const Refusal cases[] = {
        {"m_min = m_max", [] { return orvika::truncated_exponential(6.0, 6.0, 1.0, 0.1); },
         {"m_min (6)", "m_max (6)", "m_min < m_max"}},
        {"m_min > m_max", [] { return orvika::truncated_normal(6.5, 0.2, 7.0, 6.0, 0.1); }, {"not below m_max"}},
        {"negative rate", [] { return orvika::truncated_exponential(5.0, 7.0, 1.0, -0.1); },
         {"rate is -0.1", "0 or more"}},
        {"negative b", [] { return orvika::truncated_exponential(5.0, 7.0, -0.5, 0.1); },
         {"b is -0.5", "0 or more"}},
        {"bin width that does not divide", [] { return orvika::truncated_exponential(5.0, 6.0, 1.0, 0.1, 0.3); },
         {"bin_width 0.3", "does not divide", "whole bins"}},
        {"zero bin width", [] { return orvika::truncated_exponential(5.0, 6.0, 1.0, 0.1, 0.0); },
         {"bin_width is 0", "above 0"}},
        {"zero sigma", [] { return orvika::truncated_normal(6.5, 0.0, 6.0, 7.0, 0.1); }, {"sigma is 0"}},
        {"NaN magnitude", [] { return orvika::single_magnitude(NAN, 0.1); }, {"M is nan", "finite"}},
        {"table lengths", [&] { return orvika::tabulated_magnitudes(two, one); }, {"2 magnitudes and 1 rates"}},
        {"empty table", [] { return orvika::tabulated_magnitudes({}, {}); }, {"empty"}},
        {"negative table rate", [&] { return orvika::tabulated_magnitudes(two, negative); }, {"rate 1 is -0.2"}},
        {"slip on no area", [] { return orvika::balance_moment(orvika::single_magnitude(6.0, 1.0), 0.0, 2.0); },
         {"area is 0"}},
        {"negative slip", [] { return orvika::balance_moment(orvika::single_magnitude(6.0, 1.0), 300.0, -1.0); },
         {"slip_rate is -1"}},
        {"nothing to scale", [] { return orvika::balance_moment(orvika::single_magnitude(6.0, 0.0), 300.0, 1.0); },
         {"every rate is 0"}},
    };
    for (const Refusal& c : cases) {
        const MagnitudeList list = c.make();
        // A refusal must also leave the list empty, so no partly built distribution comes back
        // with the error.
        EXPECT_TRUE(list.magnitudes.empty()) << c.name;
        // Each fragment is looked for separately, so the wording between them is free to change.
        for (const std::string& w : c.words)
            EXPECT_NE(list.error.find(w), std::string::npos) << c.name << ": \"" << list.error << "\" lacks " << w;
    }
}

}  // namespace
