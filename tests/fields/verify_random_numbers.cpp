// Philox4x64-10 and the one transform of its words into standard normals.

#include <orvika/fields.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>
#include <cstring>

#include "core/fields/normal_batch.hpp"

namespace {

// numpy.random.Philox(key=key, counter=counter - 1).random_raw(4), key and
// counter as uint64 arrays: numpy advances its counter before each block.
// The second is also Random123's own known answer.
TEST(Philox, GivesNumpysWordsForTheSameKeyAndCounter) {
    EXPECT_EQ(orvika::philox4x64_10({0, 0, 0, 0}, {0, 0}),
              (orvika::PhiloxCounter{0x16554d9eca36314c, 0xdb20fe9d672d0fdc, 0xd7e772cee186176b, 0x7e68b68aec7ba23b}));
    EXPECT_EQ(orvika::philox4x64_10({0x243f6a8885a308d3, 0x13198a2e03707344, 0xa4093822299f31d0, 0x082efa98ec4e6c89},
                                    {0x452821e638d01377, 0xbe5466cf34e90c6c}),
              (orvika::PhiloxCounter{0xa528f45403e61d95, 0x38c72dbd566e9788, 0xa5a1610e72fd18b5, 0x57bd43b5e52b7fe6}));
}

// Phi(z) in long double.
long double lower_tail(long double z) { return 0.5L * std::erfc(-z / std::sqrt(2.0L)); }

TEST(LowerNormalQuantile, IsWithinAFewUnitsOfTheLastPlace) {
    std::vector<double> ps;
    for (double p = 0x1p-1074 * 3; p < 0.5; p *= 1.37) ps.push_back(p);
    for (double p = 0.4; p <= 0.5; p += 0.0125) ps.push_back(p);
    for (double p : ps) {
        const double z = orvika::lower_normal_quantile(p);
        if (p >= 0.5) {
            EXPECT_EQ(z, 0.0);
            continue;
        }
        // One Newton step in long double from z gives the exact quantile to
        // far below a double's last place.
        const long double zl = z;
        const long double density = std::exp(-zl * zl / 2) / std::sqrt(2 * 3.14159265358979323846264L);
        const long double exact = zl - (lower_tail(zl) - p) / density;
        EXPECT_LE(std::fabs((zl - exact) / exact), 8 * 0x1p-53) << p;
    }
}

TEST(NormalsFromBits, AreAntisymmetricFiniteAndNeverFromZeroOrOne) {
    for (std::uint64_t w : {std::uint64_t{0}, std::uint64_t{1} << 11, (std::uint64_t{1} << 63) - 1,
                            std::uint64_t{1} << 63, ~std::uint64_t{0}, std::uint64_t{0x123456789abcdef0}}) {
        const double z = orvika::standard_normal_from_bits(w);
        EXPECT_TRUE(std::isfinite(z)) << w;
        EXPECT_EQ(z, -orvika::standard_normal_from_bits(~w)) << w;
    }
    // The extremes: (1/2) 2^-53 and 1 - (1/2) 2^-53.
    EXPECT_NEAR(orvika::standard_normal_from_bits(0), -8.292361075813597, 1e-12);
    // The middle pair lies either side of 0.
    EXPECT_LT(orvika::standard_normal_from_bits((std::uint64_t{1} << 63) - 1), 0.0);
    EXPECT_GT(orvika::standard_normal_from_bits(std::uint64_t{1} << 63), 0.0);
}

TEST(UpperTail, MatchesTheLongDoubleComplementaryErrorFunction) {
    for (double x = -9.0; x <= 37.0; x += 0.173) {  // Q(37) = 6e-300: no subnormals
        const long double exact = 0.5L * std::erfc(static_cast<long double>(x) / std::sqrt(2.0L));
        EXPECT_LE(std::fabs((orvika::standard_normal_upper_tail_exact(x) - exact) / exact), 4e-15) << x;
    }
}

TEST(TruncatedNormals, StayWithinTheTruncation) {
    for (std::uint64_t w : {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{1} << 63}) {
        const double z = orvika::standard_normal_from_bits(w, 2.0);
        EXPECT_LT(std::fabs(z), 2.0);
        EXPECT_GT(std::fabs(orvika::standard_normal_from_bits(0, 2.0)), 1.9999999);
    }
}

// The variance of normals truncated at 3 is 1 - 2 * 3 phi(3) / (1 - 2 Q(3))
// = 0.97333692. Of N draws, the mean of z^2 has a standard deviation of
// sqrt(var(z^2) / N) <= sqrt(2 / N) (var z^2 = 2 untruncated, less
// truncated): 6 of them bound it with probability 1 - 2e-9 under the
// central limit, where N = 10^6 makes the bound 0.0085, a third of the
// 0.027 the truncation takes away.
TEST(TruncatedNormals, HaveTheTruncatedVariance) {
    constexpr std::size_t N = 1000000;
    for (const auto& [n, variance] : {std::pair{3.0, 0.9733369246625415}, std::pair{0.0, 1.0}}) {
        double sum = 0.0;
        for (std::size_t k = 0; k < N / 4; ++k) {
            const auto words = orvika::philox4x64_10({k, 7, 0, 0}, {2027, 0});
            for (std::uint64_t w : words) {
                const double z = orvika::standard_normal_from_bits(w, n);
                sum += z * z;
            }
        }
        EXPECT_NEAR(sum / N, variance, 6 * std::sqrt(2.0 / N)) << n;
    }
}

}  // namespace

namespace {

// The vector form of the transform against the scalar one, bit for bit, on
// words from every part of the range: both tails, the central region and
// the boundaries between them, with and without a truncation.
TEST(NormalsFromWords, TheVectorFormGivesTheScalarBits) {
    std::vector<std::uint64_t> words;
    for (std::uint64_t k = 0; k < 40000; ++k) {
        const auto w = orvika::philox4x64_10({k, 1, 2, 3}, {99, 0});
        words.insert(words.end(), w.begin(), w.end());
    }
    for (int shift = 0; shift < 64; ++shift) {
        words.push_back(std::uint64_t{1} << shift);
        words.push_back(~(std::uint64_t{1} << shift));
        words.push_back((std::uint64_t{1} << shift) - 1);
    }
    for (double below_of : {0.0, 2.0, 3.0}) {
        const double below = below_of > 0 ? orvika::standard_normal_upper_tail_exact(below_of) : 0.0;
        std::vector<double> fast(words.size()), plain(words.size());
        orvika::fields::normals_from_words(words.data(), words.size(), below, fast.data());
        orvika::fields::normals_from_words_scalar(words.data(), words.size(), below, plain.data());
        EXPECT_EQ(std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(double)), 0) << below_of;
        for (std::size_t i = 0; i < words.size(); i += 997)
            EXPECT_EQ(plain[i], orvika::standard_normal_from_bits(words[i], below_of));
    }
}

}  // namespace
