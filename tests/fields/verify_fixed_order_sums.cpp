// The fields' sums run in one fixed order: the product kernel of every
// instruction set, the blocked Cholesky factor and the threaded product are
// the plain loops' bits, and so are the fields on any number of threads.

#include <orvika/fields.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <orvika/thread_pool.hpp>

#include "core/fields/draws.hpp"
#include "core/fields/product_kernel.hpp"
#include "core/fields/site_cholesky.hpp"

namespace {

using orvika::fields::packed_offset;

// The tests compute each reference result with plain nested loops, run the optimized routine on
// the same inputs, and compare the two byte for byte with memcmp, so a last-bit difference or a
// zero of the other sign counts as a mismatch. Inputs come from seeded generators or closed
// formulas, which lets each thread count or instruction set start again from identical data. The
// last test has no plain loop to lean on: it compares whole residual fields between thread counts,
// and a part of the realizations with the same slice of a longer draw.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Values of both signs make partial sums cancel, so a changed order of addition is likely to show
// in the last bits. A different seed for each operand keeps them unrelated.
std::vector<double> random_values(std::size_t n, unsigned seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = u(g);
    return v;
}

TEST(ProductKernel, EveryInstructionSetGivesThePlainLoopsBits) {
    // The width of 45 is no multiple of 4 or 8, so vectors of either length leave a remainder. ldb
    // = 50 leaves five values at the end of each row of b that the product must step over.
    constexpr std::size_t rows = 13, depth = 37, width = 45, ldb = 50;
    const auto a = random_values(rows * depth, 1), b = random_values(depth * ldb, 2), c0 = random_values(rows * width, 3);
    for (bool subtract : {false, true}) {
        std::vector<double> expected = c0;
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t j = 0; j < width; ++j)
                for (std::size_t k = 0; k < depth; ++k) {
                    // Each element takes its products in rising k, with the product formed before
                    // the sum. A fused multiply-add rounds once instead of twice and could change
                    // the last bit.
                    const double product = a[r * depth + k] * b[k * ldb + j];
                    expected[r * width + j] = subtract ? expected[r * width + j] - product : expected[r * width + j] + product;
                }
        for (auto path : {orvika::fields::ProductPath::generic, orvika::fields::ProductPath::avx2,
                          orvika::fields::ProductPath::avx512}) {
            // A processor without these instructions would fault on them, so its path is passed
            // over.
            if (!orvika::fields::product_path_available(path)) continue;
            // Every path starts from a fresh copy of c0, whose nonzero values also show that the
            // kernel accumulates into c and does not overwrite it.
            std::vector<double> c = c0;
            std::vector<const double*> ar;
            std::vector<double*> cr;
            for (std::size_t r = 0; r < rows; ++r) {
                ar.push_back(&a[r * depth]);
                cr.push_back(&c[r * width]);
            }
            const orvika::fields::ProductRows p{ar.data(), cr.data(), rows, b.data(), ldb, depth, width};
            // The unqualified calls are found through their arguments' namespace, orvika::fields.
            subtract ? multiply_subtract_on(path, p) : multiply_add_on(path, p);
            EXPECT_TRUE(same_bits(c, expected)) << static_cast<int>(path) << " subtract " << subtract;
        }
    }
}

// The correlation matrix of sites unevenly along a line, packed.
std::vector<double> correlations(std::size_t n) {
    // Row i holds its i + 1 values from packed_offset(i) on, so the offset of row n, one past the
    // last, is the size of the whole triangle.
    std::vector<double> a(packed_offset(n));
    // Neighbouring sites stay between 0.27 and 0.47 apart, since the sine term moves a step by
    // less than 0.1. No two coincide, which keeps the matrix positive definite and its pivots
    // above 0.
    const auto x = [](std::size_t i) { return 0.37 * double(i) + 0.1 * std::sin(double(i)); };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j <= i; ++j) a[packed_offset(i) + j] = std::exp(-3.0 * std::fabs(x(i) - x(j)) / 20.0);
    return a;
}

TEST(SiteCholesky, IsTheUnblockedLoopsBitsOnAnyNumberOfThreads) {
    constexpr std::size_t n = 301;  // more than three panels, and a ragged last one
    std::vector<double> expected = correlations(n);
    // Once column j is final, its products are subtracted from the whole triangle to its right.
    // Entry (i, k) thus takes its subtractions in the order j = 0 to k - 1 and then one division,
    // the order the blocked factor has to keep. The division by the pivot comes first because the
    // update reads the scaled column.
    for (std::size_t j = 0; j < n; ++j) {
        double* rj = &expected[packed_offset(j)];
        rj[j] = std::sqrt(rj[j]);
        for (std::size_t i = j + 1; i < n; ++i) expected[packed_offset(i) + j] /= rj[j];
        for (std::size_t i = j + 1; i < n; ++i)
            for (std::size_t k = j + 1; k <= i; ++k)
                expected[packed_offset(i) + k] = expected[packed_offset(i) + k] -
                                                 expected[packed_offset(i) + j] * expected[packed_offset(k) + j];
    }
    for (unsigned threads : {1u, 4u, 15u}) {
        std::vector<double> a = correlations(n);
        orvika::ThreadPool pool(threads - 1);
        // A return of n means that every pivot was accepted; a smaller value is the index of the
        // one that failed.
        ASSERT_EQ(orvika::fields::cholesky_packed(a.data(), n, {pool, threads}), n);
        EXPECT_TRUE(same_bits(a, expected)) << threads;
    }
}

TEST(SiteCholesky, NamesThePivotOfASingularMatrix) {
    // Pivot 0 is 1 and leaves column 0 all ones, so entry (1, 1) becomes 1 - 1 * 1 = 0 exactly and
    // the factor stops at pivot 1.
    std::vector<double> a(packed_offset(3), 1.0);  // three sites at one place
    orvika::ThreadPool pool(0);
    EXPECT_EQ(orvika::fields::cholesky_packed(a.data(), 3, {pool, 1}), 1u);
}

TEST(LowerProduct, IsThePlainLoopsBitsOnAnyNumberOfThreads) {
    constexpr std::size_t n = 450, width = 300;  // past a depth block and a width block
    const auto L = random_values(packed_offset(n), 4), z = random_values(n * width, 5);
    std::vector<double> expected(n * width, 0.0);
    // Row i of the product reads rows 0 to i of z, added in rising k from a start of 0.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t r = 0; r < width; ++r)
            for (std::size_t k = 0; k <= i; ++k)
                expected[i * width + r] = expected[i * width + r] + L[packed_offset(i) + k] * z[k * width + r];
    for (unsigned threads : {1u, 3u, 15u}) {
        // NaN in the output exposes an element left unwritten, or one that is added to instead of
        // set.
        std::vector<double> x(n * width, NAN);
        orvika::ThreadPool pool(threads - 1);
        orvika::fields::lower_times(L.data(), n, z.data(), width, x.data(), {pool, threads});
        EXPECT_TRUE(same_bits(x, expected)) << threads;
    }
}

orvika::FieldSites grid(std::size_t columns, std::size_t rows, double spacing) {
    orvika::FieldSites s;
    s.grid = true;
    for (std::size_t i = 0; i < columns; ++i) s.east.push_back(spacing * double(i));
    for (std::size_t j = 0; j < rows; ++j) s.north.push_back(-3.0 + spacing * double(j));
    return s;
}

TEST(ResidualFields, AreTheSameBitsOnAnyNumberOfThreadsAndInAnySplitOfTheRealizations) {
    const float periods[] = {0.2f, 1.0f, 3.0f};
    for (auto method : {orvika::FieldMethod::cholesky, orvika::FieldMethod::circulant}) {
        // Nine columns by seven rows make 63 sites. The factor is made on 1 and on 15 threads, and
        // the draws below use both, so a difference in either stage would show.
        const auto one = orvika::factor_within_event(grid(9, 7, 1.5), periods, false, method, 1);
        const auto many = orvika::factor_within_event(grid(9, 7, 1.5), periods, false, method, 15);
        ASSERT_FALSE(one.error) << one.error.message;
        EXPECT_EQ(one.value.site_factors, many.value.site_factors);
        for (double truncation : {0.0, 2.5}) {
            // The second draw covers realizations 3 to 6 of the first one's 0 to 7 under the same
            // seed, 42. Its numbers must depend on a realization's own index, not on where the
            // draw began.
            const orvika::FieldDraw all{42, 0, 8, truncation}, part{42, 3, 4, truncation};
            const auto a = orvika::draw_residual_fields(one.value, all, 1);
            const auto b = orvika::draw_residual_fields(many.value, all, 15);
            const auto c = orvika::draw_residual_fields(one.value, part, 4);
            ASSERT_FALSE(a.error || b.error || c.error);
            EXPECT_EQ(a.value.epsilon, b.value.epsilon);
            EXPECT_EQ(a.value.eta, b.value.eta);
            // One realization holds 3 periods of 63 sites, 189 values, so realizations 3 to 6 are
            // epsilon's elements 567 to 1322.
            const std::size_t per = 3 * 63;
            EXPECT_EQ(std::vector<float>(a.value.epsilon.begin() + 3 * per, a.value.epsilon.begin() + 7 * per),
                      c.value.epsilon);
            // eta has one value per period and none per site: 3 * 3 = 9 up to 7 * 3 = 21.
            EXPECT_EQ(std::vector<float>(a.value.eta.begin() + 9, a.value.eta.begin() + 21), c.value.eta);
        }
    }
}

}  // namespace
