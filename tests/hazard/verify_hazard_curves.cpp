// Hazard curves: the normal tail they are made of (near the long double one,
// the same bits on every vector path), the closed forms of one rupture, the
// sum over the enumerated ruptures written out from the record step (bit for
// bit in double, within 1e-12 of long double), monotone curves, the same bits
// on any number of threads, and bad input refused with what and why.
#include <orvika/hazard.hpp>
#include <orvika/scenario.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/normal_tail.hpp"
#include "tests/hazard/hazard_cases.hpp"

namespace {

using namespace hazard_cases;

// The tests that compare whole curves pass this list as T, so the period index p in at(c, s, p, j)
// stands for periods[p]. Tests that need one period, or one outside the table, build their own.
const std::vector<float> periods{-1.0f, 0.01f, 0.2f, 1.0f, 3.0f};

// Sets only truncation and threads and leaves the other options at their defaults. The tests of
// skip_invalid and of the stop callback therefore fill in a HazardOptions themselves and call
// hazard_curves directly.
orvika::HazardCurves curves(const orvika::FaultSource& source, const Sites& sites, std::span<const float> T,
                            const std::vector<double>& levels, double truncation = orvika::no_truncation,
                            unsigned threads = 0) {
    orvika::HazardOptions options;
    options.truncation = truncation;
    options.threads = threads;
    return orvika::hazard_curves(source, sites.view(), T, levels, options);
}

// The rates lie in one flat array with the level running fastest, then the period, then the site.
// With 5 periods and 30 levels, site 2, period 3, level 4 is (2 x 5 + 3) x 30 + 4 = 394. The
// indices are not checked against the sizes.
double at(const orvika::HazardCurves& c, std::size_t site, std::size_t period, std::size_t level) {
    return c.rate[(site * c.periods + period) * c.levels + level];
}

using orvika::hazard_detail::normal_tail;
using orvika::hazard_detail::TailPath;

// Divides by sqrt 2 in long double, so the argument carries almost no rounding of its own. It
// serves the checks at 1e-12; the tighter check at 1e-14 needs exact_erfc_half.
long double exact_tail(double e) { return 0.5L * std::erfc(static_cast<long double>(e) / std::sqrt(2.0L)); }

// erfc(x) / 2 in long double at the double x = e x (1 / sqrt 2) that the
// tail takes: what is left is the erfc's own error, not the conditioning of x
// (2 x^2 times x's rounding, 1e-13 at x = 21).
long double exact_erfc_half(double e) {
    // The product has to be rounded to double before the cast. Casting e first would give an
    // argument with more digits, and the difference would be counted as an error of the tail.
    return 0.5L * std::erfc(static_cast<long double>(e * (std::numbers::sqrt2 / 2.0)));  // 1 / sqrt 2 rounded
}

// Random arguments are held to a relative error wherever the tail is at least 1e-300 and to an
// absolute one below that. Zero, the infinities, NaN and the two sides of the cutoff follow as
// separate checks.
TEST(NormalTail, WithinOneInTenToTheFourteenOfTheLongDoubleErfc) {
    // Long double's erfc has 64 bits, 11 more than the double's.
    std::mt19937_64 random(11);
    // Odd draws cover the whole range, including the part past the cutoff near 37.5 where the tail
    // is 0. Even draws stay within 3 of zero, where nearly all the probability lies and a wide
    // draw would seldom land.
    std::uniform_real_distribution<double> any(-40.0, 40.0), near(-3.0, 3.0);
    double worst = 0.0;
    for (int i = 0; i < 400000; ++i) {
        const double e = i % 2 ? any(random) : near(random);
        const long double want = exact_erfc_half(e);
        const double got = normal_tail(e);
        // This is reached from an argument a little above 37. The long double value is still above
        // 0 there while the double may already be 0, which would be a relative error of 1, so only
        // the absolute difference is checked.
        if (want < 1e-300L) {
            // Where the tail is 0 from 26.5 sqrt 2 on: within 1e-300.
            ASSERT_LE(std::fabs(got - want), 1e-300L) << e;
            continue;
        }
        worst = std::max(worst, static_cast<double>(std::fabs(got - want) / want));
    }
    EXPECT_LE(worst, 1e-14);
    EXPECT_NEAR(normal_tail(0.0), 0.5, 1e-16);
    EXPECT_EQ(normal_tail(INFINITY), 0.0);
    EXPECT_EQ(normal_tail(-INFINITY), 1.0);
    EXPECT_TRUE(std::isnan(normal_tail(NAN)));
    // 26.5 sqrt 2 is about 37.477. The step of 1e-9 to either side is far larger than the rounding
    // of that product, so each argument is surely on its own side of the cutoff.
    EXPECT_EQ(normal_tail(26.5 * std::sqrt(2.0) + 1e-9), 0.0);
    EXPECT_GT(normal_tail(26.5 * std::sqrt(2.0) - 1e-9), 0.0);
}

// The same bits, or NaN both: a NaN's sign and payload are the hardware's.
bool same(double a, double b) {
    // Comparing bits also tells 0.0 from -0.0, which == would call equal.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Asks at run time, so the tests run just the paths this CPU can execute. The scalar path is left
// out because it is the reference, and an empty list makes the tests that use it skip.
std::vector<TailPath> vector_paths() {
    std::vector<TailPath> paths;
    for (const TailPath p : {TailPath::avx2, TailPath::avx512})
        if (orvika::hazard_detail::tail_path_available(p)) paths.push_back(p);
    return paths;
}

// Works in two steps: the scalar path over the whole array must match normal_tail called value by
// value, then each vector path must match the scalar array. The first step ties the reference to
// the function whose accuracy is tested above.
TEST(NormalTail, EveryVectorPathGivesTheOneLaneBits) {
    if (vector_paths().empty()) GTEST_SKIP() << "no vector path on this CPU";
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> any(-45.0, 45.0);
    std::vector<double> e(1 << 18);
    for (double& x : e) x = any(random);
    // The edges: the zero of the erfc, signed zeros, infinities, NaN, tiny and huge.
    const double edges[] = {0.0, -0.0, INFINITY, -INFINITY, NAN, 26.5 * std::sqrt(2.0),
                            std::nextafter(26.5 * std::sqrt(2.0), 0.0), 1e-300, -1e-300, 1e300, -1e300,
                            std::sqrt(2.0) * 4.0, 37.0, -8.5};
    // The edges go to slots 3, 10, 17 and so on, among ordinary values. As 7 and 8 share no
    // factor, the first eight edges fall in eight different lanes of an eight-wide vector, so a
    // special value is also tried beside normal neighbours.
    for (std::size_t k = 0; k < std::size(edges); ++k) e[k * 7 + 3] = edges[k];
    std::vector<double> want(e.size()), got(e.size());
    orvika::hazard_detail::normal_tails_on(TailPath::scalar, e.data(), want.data(), e.size());
    for (std::size_t i = 0; i < e.size(); ++i) {
        ASSERT_TRUE(same(want[i], normal_tail(e[i]))) << e[i];
    }
    for (const TailPath path : vector_paths()) {
        orvika::hazard_detail::normal_tails_on(path, e.data(), got.data(), e.size());
        for (std::size_t i = 0; i < e.size(); ++i)
            ASSERT_TRUE(same(got[i], want[i])) << "path " << static_cast<int>(path) << " e " << e[i];
    }
}

// The length cycles through 1 to 47, the cut through four values and the row's last field through
// three rows. These periods share no factor, so the pattern repeats after 47 x 4 x 3 = 564 rows,
// and 3000 rows meet each combination at least five times. Lengths that are no multiple of the
// vector width are among them.
TEST(NormalTail, EveryVectorPathAddsTheOneLaneRows) {
    if (vector_paths().empty()) GTEST_SKIP() << "no vector path on this CPU";
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> median(-9.0, 2.0), sigma(0.3, 0.9), rate(1e-6, 1e-2);
    for (int row = 0; row < 3000; ++row) {
        const std::size_t n = 1 + static_cast<std::size_t>(row % 47);
        // Asking for n + 1 levels and dropping the last keeps the request at two or more even when
        // n is 1. The logs are taken here because the row is given ln levels, not levels.
        const std::vector<double> ln_levels = [&] {
            std::vector<double> y = log_levels(1e-5, 5.0, n + 1);
            y.pop_back();
            for (double& v : y) v = std::log(v);
            return y;
        }();
        const double cuts[] = {orvika::no_truncation, 3.0, 1.0, 0.25};
        // Values in braces are evaluated left to right, so median, sigma and rate are drawn from
        // random in a fixed order. As arguments of a function call their order would be left to
        // the compiler.
        orvika::hazard_detail::ExceedanceRow r{ln_levels.data(), n, median(random), sigma(random), rate(random),
                                              orvika::hazard_detail::tail_cut(cuts[row % 4]), row % 3 != 0};
        // Both sums start at 1e-3 rather than 0, since the row has to be added to what is there: a
        // path that overwrote its output would differ. got is filled again before each path for
        // the same reason.
        std::vector<double> want(n, 1e-3), got(n);
        orvika::hazard_detail::add_exceedance_row(TailPath::scalar, r, want.data());
        for (const TailPath path : vector_paths()) {
            std::fill(got.begin(), got.end(), 1e-3);
            orvika::hazard_detail::add_exceedance_row(path, r, got.data());
            ASSERT_EQ(std::memcmp(got.data(), want.data(), n * sizeof(double)), 0) << "row " << row;
        }
    }
}

// With one rupture the sum has a single term, so each value can be checked by itself, first
// exactly against normal_exceedance and then against the long double normal, with and without
// truncation.
TEST(HazardCurves, OneRuptureIsItsRateTimesTheNormalTail) {
    const orvika::FaultSource source = one_rupture(0.01);
    const auto ruptures = orvika::floating_ruptures(source);
    ASSERT_EQ(ruptures.ruptures.size(), 1u);
    Sites sites = spiral(9);
    const std::vector<double> levels = log_levels(1e-4, 3.0, 30);
    for (const double n : {orvika::no_truncation, 2.5}) {
        const auto c = curves(source, sites, periods, levels, n);
        ASSERT_EQ(c.tally.error, "");
        const auto cut = orvika::hazard_detail::tail_cut(n);
        for (std::size_t s = 0; s < 9; ++s) {
            for (std::size_t p = 0; p < periods.size(); ++p) {
                const auto o = record_step(source, ruptures.ruptures[0], sites, s, periods[p]);
                ASSERT_EQ(o.status, orvika::ScenarioStatus::ok);
                for (std::size_t j = 0; j < levels.size(); ++j) {
                    // PSA and Total_Sigma are widened to double before the log and the division,
                    // because the equality below is exact and float arithmetic would give other
                    // bits. A level at twice the median with sigma 0.7 gives eps = 0.693 / 0.7 =
                    // 0.99, exceeded with probability 0.161.
                    const double eps = (std::log(levels[j]) - std::log(static_cast<double>(o.results.PSA))) /
                                       static_cast<double>(o.results.Total_Sigma);
                    const double P = orvika::hazard_detail::normal_exceedance(eps, cut);
                    ASSERT_EQ(at(c, s, p, j), 0.01 * P) << "site " << s << " period " << p << " level " << j;
                    // And the exceedance the normal's: Q(eps), or its truncated form.
                    long double Q = exact_tail(eps);
                    // Truncation at n cuts Qn off each end and stretches the rest to run from 1 at
                    // -n to 0 at n. For n = 2.5, Qn is 0.00621 and the median keeps its half: (0.5
                    // - 0.00621) / (1 - 0.01242) = 0.5.
                    if (!std::isinf(n)) {
                        const long double Qn = exact_tail(n);
                        Q = eps <= -n ? 1.0L : eps >= n ? 0.0L : (Q - Qn) / (1.0L - 2.0L * Qn);
                    }
                    // The 1e-300 covers the far tail, where P is 0 but the long double Q is not.
                    EXPECT_LE(std::fabs(P - Q), 1e-12L * Q + 1e-300L) << eps;
                }
            }
        }
    }
}

// A truncation of 0 leaves no scatter, so a level is exceeded either at the full rate or not at
// all, and the expected curve is a step at the median.
TEST(HazardCurves, NoScatterCountsTheMediansAboveTheLevel) {
    const orvika::FaultSource source = one_rupture(0.02);
    const auto rupture = orvika::floating_ruptures(source).ruptures[0];
    const Sites sites = spiral(5);
    for (std::size_t s = 0; s < 5; ++s) {
        const auto o = record_step(source, rupture, sites, s, 0.2f);
        const double PSA = o.results.PSA;
        // The median itself among the levels: a tie is not exceeded.
        const std::vector<double> levels{PSA * 0.5, std::nextafter(PSA, 0.0), PSA, PSA * 2.0};
        // The levels are built on this site's own median, so each call takes this one site; the
        // other sites would need other levels.
        Sites one;
        one.east = {sites.east[s]};
        one.north = {sites.north[s]};
        one.V_S30 = {sites.V_S30[s]};
        const std::vector<float> T{0.2f};
        const auto c = curves(source, one, T, levels, 0.0);
        ASSERT_EQ(c.tally.error, "");
        // The equality is exact: the full 0.02 at half the median and at the double just below it,
        // then 0 at the median and at twice it.
        EXPECT_EQ(c.rate, (std::vector<double>{0.02, 0.02, 0.0, 0.0}));
    }
}

// The curves written out: for each site, period and level the sum over the
// ruptures in their order of rate x Q(eps) on the record step's outcome.
struct WrittenOut {
    // Both vectors are laid out as HazardCurves::rate is, so one index k names the same site,
    // period and level in all three.
    std::vector<double> in_double;
    std::vector<long double> in_long_double;
};

// Calls the record step once for each rupture, site and period and turns the outcome into
// exceedances level by level. The double sum repeats the library's arithmetic for the check on
// bits, and the long double sum measures how far that arithmetic is from the exact value.
WrittenOut written_out(const orvika::FaultSource& source, const Sites& sites, std::span<const float> T,
                       const std::vector<double>& levels, double n) {
    const auto ruptures = orvika::floating_ruptures(source).ruptures;
    const std::size_t S = sites.east.size(), P = T.size(), L = levels.size();
    WrittenOut w{std::vector<double>(S * P * L), std::vector<long double>(S * P * L)};
    const long double Qn = std::isinf(n) ? 0.0L : 0.5L * std::erfc(static_cast<long double>(n) / std::sqrt(2.0L));
    const auto cut = orvika::hazard_detail::tail_cut(n);
    // Each sum takes its terms in the order floating_ruptures lists them. Addition in floating
    // point depends on the order, so another order could change the last bits and break the
    // comparison bit for bit.
    for (const auto& r : ruptures) {
        for (std::size_t s = 0; s < S; ++s) {
            for (std::size_t p = 0; p < P; ++p) {
                const auto o = record_step(source, r, sites, s, T[p]);
                const double PSA = o.results.PSA, sigma = o.results.Total_Sigma;
                for (std::size_t j = 0; j < L; ++j) {
                    const std::size_t k = (s * P + p) * L + j;
                    const double eps = (std::log(levels[j]) - std::log(PSA)) / sigma;
                    const double q = orvika::hazard_detail::normal_exceedance(eps, cut);
                    // The logs are taken afresh in long double instead of widening eps, which
                    // would carry the double's rounding into the reference.
                    const long double e = (std::log(static_cast<long double>(levels[j])) -
                                           std::log(static_cast<long double>(PSA))) / sigma;
                    long double ql = 0.5L * std::erfc(e / std::sqrt(2.0L));
                    if (!std::isinf(n)) {
                        ql = e <= -n ? 1.0L : e >= n ? 0.0L : (ql - Qn) / (1.0L - 2.0L * Qn);
                    }
                    w.in_double[k] += r.rate * q;
                    w.in_long_double[k] += static_cast<long double>(r.rate) * ql;
                }
            }
        }
    }
    return w;
}

TEST(HazardCurves, TheSumOverTheEnumeratedRupturesIsTheRecordSteps) {
    const orvika::FaultSource source = small_fault();
    // The check on bits says little about the order of summing when there are few terms, so the
    // test insists on a fault with more than 200 ruptures.
    ASSERT_GT(orvika::floating_ruptures(source).ruptures.size(), 200u);
    const Sites sites = spiral(7);
    const std::vector<double> levels = log_levels(1e-4, 4.0, 25);
    for (const double n : {orvika::no_truncation, 3.0, 1.0}) {
        const auto c = curves(source, sites, periods, levels, n);
        ASSERT_EQ(c.tally.error, "");
        const WrittenOut w = written_out(source, sites, periods, levels, n);
        for (std::size_t k = 0; k < c.rate.size(); ++k) {
            // Bit for bit the same sum in double on the record step's outcomes,
            // whatever the vector path.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(c.rate[k]), std::bit_cast<std::uint64_t>(w.in_double[k]))
                << "value " << k << " truncation " << n;
            // Within 1e-12 of the sum in long double. The deep tail's terms,
            // below 1e-340 each, long double keeps and double cannot: they
            // are the 1e-300 allowed beside.
            const long double exact = w.in_long_double[k];
            EXPECT_LE(std::fabs(static_cast<long double>(c.rate[k]) - exact), 1e-12L * exact + 1e-300L)
                << "value " << k << " truncation " << n;
        }
    }
}

// Truncation at 2 makes each rupture's exceedance exactly 1 well below its median and exactly 0
// well above it. Neighbouring levels can therefore have equal rates, which is why the check allows
// a tie. Comparison starts at j = 1 so that it stays within one site and period.
TEST(HazardCurves, CurvesNeverRiseWithTheLevel) {
    const orvika::FaultSource source = small_fault();
    const Sites sites = spiral(40);
    const auto c = curves(source, sites, periods, log_levels(1e-5, 10.0, 60), 2.0);
    ASSERT_EQ(c.tally.error, "");
    for (std::size_t row = 0; row < c.sites * c.periods; ++row)
        for (std::size_t j = 1; j < c.levels; ++j)
            ASSERT_LE(c.rate[row * c.levels + j], c.rate[row * c.levels + j - 1]) << row << " " << j;
}

// The run on one thread is the reference. The counts include some that do not divide the 700 sites
// evenly, such as 3 and 16, and 0, the default used by the other tests.
TEST(HazardCurves, EveryNumberOfThreadsGivesTheSameBits) {
    const orvika::FaultSource source = small_fault();
    const Sites sites = spiral(700);
    const auto levels = log_levels(1e-3, 2.0, 12);
    const auto one = curves(source, sites, periods, levels, orvika::no_truncation, 1);
    ASSERT_EQ(one.tally.error, "");
    for (const unsigned threads : {2u, 3u, 7u, 16u, 0u}) {
        const auto many = curves(source, sites, periods, levels, orvika::no_truncation, threads);
        // The sizes must agree before memcmp, which reads one.rate.size() values from both arrays.
        ASSERT_EQ(many.rate.size(), one.rate.size());
        EXPECT_EQ(std::memcmp(many.rate.data(), one.rate.data(), one.rate.size() * sizeof(double)), 0)
            << threads << " threads";
    }
}

TEST(HazardCurves, ProbabilityInTYearsIsPoisson) {
    // The probability is 1 - exp(-rate x years): 50 years at 1 / 475 a year give 1 - exp(-0.10526)
    // = 0.0999.
    EXPECT_DOUBLE_EQ(orvika::probability_of_exceedance(1.0 / 475.0, 50.0), 1.0 - std::exp(-50.0 / 475.0));
    // Here rate x years is 5e-19, far below the spacing of doubles near 1, so 1 - exp(-5e-19)
    // written out would come to 0.
    EXPECT_DOUBLE_EQ(orvika::probability_of_exceedance(1e-20, 50.0), 1e-20 * 50.0);  // no digits lost for rare motion
}

// Every scenario is refused here, so with 5 threads several may meet a refusal at about the same
// time. The message must still name rupture 0 and site 0, as it does on one thread.
TEST(HazardCurves, ARefusedScenarioFailsTheCallNamingRuptureAndSite) {
    orvika::FaultSource source = small_fault();
    source.F_NM = 1.0f;  // with F_RV = 1: the record step's check refuses every scenario
    const Sites sites = spiral(50);
    const std::vector<float> T{0.2f};
    for (const unsigned threads : {1u, 5u}) {
        const auto c = curves(source, sites, T, {0.1, 0.2}, orvika::no_truncation, threads);
        // rfind from position 0 returns 0 only if the message begins with these words, so this is
        // a test of the prefix. The reason given by the record step's check comes after it.
        EXPECT_EQ(c.tally.error.rfind("the record step refuses rupture 0 (M 5.1, 0 km along the strike, 0 km down "
                                      "the dip) at site 0 (east 11 km, north 5 km), PERIOD 0.2: ",
                                      0),
                  0u)
            << c.tally.error;
        EXPECT_NE(c.tally.error.find("F_RV and F_NM can not be 1 at the same time"), std::string::npos);
    }
    // With skip_invalid the same refusals are counted instead of failing the call. One period
    // makes the count ruptures x 50 sites, and since nothing is added the rates stay 0.
    orvika::HazardOptions skip;
    skip.skip_invalid = true;
    const std::vector<double> levels{0.1};
    const auto skipped = orvika::hazard_curves(source, sites.view(), T, levels, skip);
    EXPECT_EQ(skipped.tally.error, "");
    EXPECT_EQ(skipped.tally.skipped, orvika::floating_ruptures(source).ruptures.size() * 50);
    for (const double r : skipped.rate) EXPECT_EQ(r, 0.0);
}

// The first period is a good one, so the message has to pick out the second.
TEST(HazardCurves, APeriodOutsideTheTableIsNamed) {
    const Sites sites = spiral(3);
    const std::vector<float> T{0.2f, 0.123f};
    const auto c = curves(one_rupture(), sites, T, {0.1});
    EXPECT_NE(c.tally.error.find("PERIOD 0.123: "), std::string::npos) << c.tally.error;
    EXPECT_NE(c.tally.error.find("period is not in ORVIKA model"), std::string::npos) << c.tally.error;
}

TEST(HazardCurves, BadInputIsRefusedSayingWhatAndWhy) {
    const Sites sites = spiral(3);
    const std::vector<float> T{0.2f};
    struct Case {
        const char* name;
        std::vector<double> levels;
        double truncation;
        const char* words;
    };
    // NaN compares false with every number, so a check written as level <= 0 or truncation < 0
    // would let it through. The two NaN cases hold the checks to more than that.
    const Case cases[] = {
        {"no levels", {}, orvika::no_truncation, "the list of levels is empty"},
        {"zero level", {0.0, 0.1}, orvika::no_truncation, "level 0 is 0: each level must be a finite motion above 0"},
        {"negative level", {0.1, -0.2}, orvika::no_truncation, "level 1 is -0.2"},
        {"level repeated", {0.1, 0.2, 0.2}, orvika::no_truncation,
         "level 2 (0.2) is not above level 1 (0.2): the levels must be strictly increasing"},
        {"levels falling", {0.3, 0.2}, orvika::no_truncation, "not above level 0"},
        {"NaN level", {NAN}, orvika::no_truncation, "level 0 is nan"},
        {"negative truncation", {0.1}, -1.0, "truncation is -1"},
        {"NaN truncation", {0.1}, NAN, "truncation is nan"},
    };
    for (const Case& c : cases) {
        const auto out = curves(one_rupture(), sites, T, c.levels, c.truncation);
        EXPECT_NE(out.tally.error.find(c.words), std::string::npos) << c.name << ": " << out.tally.error;
    }
    Sites uneven = sites;
    // One value fewer than the sites have coordinates, so the view carries lists of different
    // lengths.
    uneven.V_S30 = {400.0f, 500.0f};
    const std::vector<double> levels{0.1};
    const auto out = orvika::hazard_curves(one_rupture(), uneven.view(), T, levels);
    EXPECT_NE(out.tally.error.find("V_S30 has 2 values for 3 sites"), std::string::npos) << out.tally.error;
    // This overload writes the rates into the caller's memory and returns just the tally. 3 sites
    // x 1 period x 1 level need 3 values, one more than there is room for.
    std::vector<double> small(2);
    const auto tally = orvika::hazard_curves(one_rupture(), sites.view(), T, levels, {}, small);
    EXPECT_NE(tally.error.find("room for 2 values"), std::string::npos) << tally.error;
}

}  // namespace

namespace {

// A callback that answers true at its fifth call must end the run with stopped set and the error
// "stopped". The same call with a callback that always answers false must then finish without
// either.
TEST(HazardCurves, AStopAskedForEndsTheCallSayingSo) {
    const orvika::FaultSource source = small_fault();
    const Sites sites = spiral(300);
    const std::vector<float> T{0.2f};
    const std::vector<double> levels{0.1};
    // A plain int is enough because one thread does the asking; calls from several workers would
    // be a data race.
    int asked = 0;
    orvika::HazardOptions options;
    options.threads = 4;
    options.stop_context = &asked;
    // True at the fifth call alone: a sixth would answer false and leave asked at 6, which the
    // check on the count would show.
    options.stop_asked = [](void* count) { return ++*static_cast<int*>(count) == 5; };
    const auto stopped = orvika::hazard_curves(source, sites.view(), T, levels, options);
    EXPECT_TRUE(stopped.tally.stopped);
    EXPECT_EQ(stopped.tally.error, "stopped");
    EXPECT_EQ(asked, 5);  // the caller's thread alone asks, and no more once told
    options.stop_asked = [](void*) { return false; };
    const auto whole = orvika::hazard_curves(source, sites.view(), T, levels, options);
    EXPECT_FALSE(whole.tally.stopped);
    EXPECT_EQ(whole.tally.error, "");
}

}  // namespace
