// The shared powers of ten are the powers their names say, checked against the
// C library's correctly rounded reading of "1e<n>", and the conversion's scale
// factors built from them are the pair its rule names for every t.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "textio/decimal_scaling.hpp"
#include "textio/powers_of_ten.hpp"

namespace {

using namespace orvika;

double read_power(int n) { return std::strtod(("1e" + std::to_string(n)).c_str(), nullptr); }

TEST(PowersOfTen, IntegersAreOneAndZeros) {
    for (std::size_t j = 0; j < powers_of_ten::exact_uint64.size(); ++j)
        EXPECT_EQ(std::to_string(powers_of_ten::exact_uint64[j]), "1" + std::string(j, '0')) << j;
}

TEST(PowersOfTen, DoublesAreExactUpTo10To22) {
    for (std::size_t j = 0; j < powers_of_ten::exact_double.size(); ++j)
        EXPECT_EQ(powers_of_ten::exact_double[j], read_power(static_cast<int>(j))) << j;
    // 10^22 is the last power a double holds exactly: 5^22 < 2^53 < 5^23.
    EXPECT_EQ(powers_of_ten::exact_double.size(), 23u);
}

TEST(PowersOfTen, CoarseStepsAreTheNearestDoubles) {
    for (int k = 0; k < static_cast<int>(powers_of_ten::nearest_14k_minus_56.size()); ++k)
        EXPECT_EQ(powers_of_ten::nearest_14k_minus_56[static_cast<std::size_t>(k)], read_power(14 * k - 56))
            << k;
}

// k = t x fl(1/14) truncated, j = t - 14k: for every t the table holds 10^j
// and the double nearest 10^(14k - 56), whatever the table was built from.
TEST(PowersOfTen, ConversionScaleFactorsFollowTheRule) {
    for (int t = 1; t <= decimal_scaling::max_t; ++t) {
        const int k = static_cast<int>(t * (1.0 / 14.0));
        const int j = t - 14 * k;
        const auto& f = decimal_scaling::scale_table[static_cast<std::size_t>(t)];
        EXPECT_EQ(f.exact, read_power(j)) << t;
        EXPECT_EQ(f.rounded, read_power(14 * k - 56)) << t;
    }
}

}  // namespace
