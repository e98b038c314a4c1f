#pragma once
// The scaling step of the number conversion, shared by the general converter
// and the reader's fast path for plain decimals: the kept digits m (n of them,
// trailing zeros dropped) and the decimal exponent E of 0.d1...dn x 10^E give
// x = (m x 10^j) x P(k), each product rounded to a double, with t = E + 56 - n,
// k = t x (1/14) truncated toward zero, j = t - 14k and P(k) the double
// nearest 10^(14k - 56).

#include <array>
#include <cstddef>
#include <cstdint>

#include "textio/powers_of_ten.hpp"

namespace orvika::decimal_scaling {

inline constexpr int max_decimal_exponent = 39;
inline constexpr int min_decimal_exponent = -45;

inline constexpr double one_fourteenth = 1.0 / 14.0;

// The two factors for each t, worked out once by the same double arithmetic,
// so that a value needs two products and no conversions. E is already within
// its bounds when the table is used, so t runs from 1 to 94.
struct ScaleFactors {
    double exact;
    double rounded;
};

inline constexpr int max_t = max_decimal_exponent + 56 - 1;

constexpr std::array<ScaleFactors, max_t + 1> make_scale_table() {
    std::array<ScaleFactors, max_t + 1> table{};
    for (int t = 1; t <= max_t; ++t) {
        auto k = static_cast<int>(static_cast<double>(t) * one_fourteenth);
        int j = t - 14 * k;
        table[static_cast<std::size_t>(t)] = {powers_of_ten::exact_double[static_cast<std::size_t>(j)],
                                               powers_of_ten::nearest_14k_minus_56[static_cast<std::size_t>(k)]};
    }
    return table;
}

inline constexpr std::array<ScaleFactors, max_t + 1> scale_table = make_scale_table();

// t = E + 56 - n, 1 to 94; m below 10^10.
inline double scale(std::uint64_t m, std::int64_t t) noexcept {
    const ScaleFactors& f = scale_table[static_cast<std::size_t>(t)];
    double x = static_cast<double>(static_cast<std::int64_t>(m)) * f.exact;  // a signed conversion is one instruction
    return x * f.rounded;
}

}  // namespace orvika::decimal_scaling
