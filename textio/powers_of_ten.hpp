#pragma once
// Powers of ten, one table for every part that scales by them: each 10^j
// exact as an unsigned 64-bit integer (j 0 to 19, all that fit) and as a
// double (j 0 to 22, all that a double holds exactly), and the one table of
// rounded powers that the number conversion and format_fixed share, the
// double nearest 10^(14k - 56). Tables made of products of these (the
// scaling factors per exponent) are worked out where they are used, by the
// arithmetic their rules name.

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvika::powers_of_ten {

inline constexpr std::size_t exact_uint64_count = 20;
inline constexpr std::size_t exact_double_count = 23;

constexpr std::array<std::uint64_t, exact_uint64_count> make_exact_uint64() {
    std::array<std::uint64_t, exact_uint64_count> table{};
    std::uint64_t p = 1;
    for (std::size_t j = 0; j < table.size(); ++j, p *= 10) table[j] = p;
    return table;
}

// Each product is a power of ten below 2^53 times a power of two, so every
// step is exact and no rounding enters.
constexpr std::array<double, exact_double_count> make_exact_double() {
    std::array<double, exact_double_count> table{};
    double p = 1.0;
    for (std::size_t j = 0; j < table.size(); ++j, p *= 10.0) table[j] = p;
    return table;
}

// 10^j, j = 0 to 19.
inline constexpr std::array<std::uint64_t, exact_uint64_count> exact_uint64 = make_exact_uint64();

// 10^j, j = 0 to 22, exact.
inline constexpr std::array<double, exact_double_count> exact_double = make_exact_double();

// The double nearest 10^(14k - 56), k = 0 to 7. Literals, because a decimal
// literal is the double nearest to it and no product of exact powers is.
inline constexpr std::array<double, 8> nearest_14k_minus_56 = {1e-56, 1e-42, 1e-28, 1e-14,
                                                               1e0,   1e14,  1e28,  1e42};

static_assert(exact_uint64[19] == 10'000'000'000'000'000'000u);
static_assert(exact_double[22] == 1e22);

constexpr bool double_powers_are_the_integers() {
    for (std::size_t j = 0; j < exact_uint64_count; ++j)
        if (exact_double[j] != static_cast<double>(exact_uint64[j])) return false;
    return true;
}
static_assert(double_powers_are_the_integers());

}  // namespace orvika::powers_of_ten
