// format_fixed against its literal step-by-step form. The formatter rounds most
// fields exactly in integers (m * 10^d / 2^shift), leaving to the double steps
// only values near one half and shapes outside that path; those steps take the
// decimal exponent estimate and the scale 10^-e from a table worked out per
// binary exponent and make the digits by exact integer steps (falling back on
// the double loop only where that loop's roundings could decide a digit or the
// carry), and every field is laid out with its own shortcuts; the literal form
// (format_fixed_literal.hpp) computes every step per number in double
// precision, exactly as the rules read. The two must give the same bytes for
// every float in every field the program writes.
//
// Here: millions of random bit patterns and report-like values, in every
// build. All 2^32 bit patterns are compared by exhaustive/, built with
// -DORVIKA_EXHAUSTIVE_TESTS=ON: minutes on many cores, hours on two.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/textio/format_fixed_literal.hpp"
#include "textio/format_fixed.hpp"

namespace {

using namespace orvika::test;

// Narrow, wide and undecimalled fields, to keep the general case honest too.
constexpr Field other_fields[] = {{1, 0}, {2, 1}, {3, 0}, {4, 3}, {12, 2}, {14, 9}, {20, 12}};

template <class Patterns>
void expect_same(Patterns next_pattern, std::uint64_t count, const Field* fields, std::size_t field_count) {
    int reported = 0;
    for (std::uint64_t i = 0; i < count && reported < 10; ++i) {
        const std::uint32_t pattern = next_pattern();
        for (std::size_t f = 0; f < field_count; ++f) {
            const std::string what = mismatch(pattern, fields[f]);
            if (!what.empty()) {
                ADD_FAILURE() << what;
                ++reported;
            }
        }
    }
}

TEST(FormatFixedFastPath, AgreesWithTheLiteralStepsOnRandomBitPatterns) {
    std::mt19937 rng(1234567);
    auto any_bits = [&rng] { return static_cast<std::uint32_t>(rng()); };
    expect_same(any_bits, 2'000'000, program_fields, std::size(program_fields));
    expect_same(any_bits, 300'000, other_fields, std::size(other_fields));
}

// Report-sized values sit where the carry and the rounding bite: |v| from
// 1e-5 to 1e6, with every neighbour of a short decimal (k/10^d +- a few ulps).
TEST(FormatFixedFastPath, AgreesWithTheLiteralStepsOnReportSizedValues) {
    std::mt19937 rng(7654321);
    std::uniform_real_distribution<double> exponent(-5, 6);
    std::uniform_int_distribution<int> nudge(-3, 3);
    std::uniform_int_distribution<int> decimals(0, 5);
    auto report_sized = [&] {
        double v = std::pow(10.0, exponent(rng));
        if (rng() % 2 == 0) {
            const double unit = std::pow(10.0, -decimals(rng));
            v = std::round(v / unit) * unit + unit / 2;  // a half-way point
        }
        auto pattern = std::bit_cast<std::uint32_t>(static_cast<float>(v));
        pattern = static_cast<std::uint32_t>(static_cast<int>(pattern) + nudge(rng));
        return pattern | (rng() % 2 == 0 ? 0x80000000u : 0u);
    };
    expect_same(report_sized, 1'000'000, program_fields, std::size(program_fields));
}

// Every shape from one to nine characters and none to eight decimals, which
// crosses the edges of the formatter's integer path (1 to 7 decimals, at most 8
// characters, below 10^8 units): random bit patterns, half-way points, and the
// neighbours of every power of ten in units of the last decimal, where the
// digit count, the lead zero and the asterisks change.
TEST(FormatFixedFastPath, AgreesWithTheLiteralStepsInEveryNarrowShape) {
    std::vector<Field> shapes;
    for (int w = 1; w <= 9; ++w)
        for (int d = 0; d <= 8; ++d) shapes.push_back({w, d});
    std::mt19937 rng(2468);
    auto any_bits = [&rng] { return static_cast<std::uint32_t>(rng()); };
    expect_same(any_bits, 4'000, shapes.data(), shapes.size());
    std::uniform_int_distribution<int> decimals(0, 8);
    std::uniform_int_distribution<int> magnitude(0, 9);
    std::uniform_int_distribution<int> nudge(-4, 4);
    auto near_edges = [&] {
        const double unit = std::pow(10.0, -decimals(rng));
        const double power = std::pow(10.0, magnitude(rng)) * unit;
        double v = power;
        switch (rng() % 3) {
            case 0: v = power - unit / 2; break;                      // rounds up to the power
            case 1: v = std::round(power * 0.37 / unit) * unit + unit / 2;  // a half-way point
            default: break;
        }
        auto pattern = std::bit_cast<std::uint32_t>(static_cast<float>(v));
        pattern = static_cast<std::uint32_t>(static_cast<int>(pattern) + nudge(rng));
        return pattern | (rng() % 2 == 0 ? 0x80000000u : 0u);
    };
    expect_same(near_edges, 12'000, shapes.data(), shapes.size());
}

// Placement by the rounded value, not by the value: a minus only when a shown
// digit is not zero, the lead zero only with room beside the sign, asterisks
// when the digits that rounding adds no longer fit; exact ties and the carry
// below them round away from zero.
TEST(FormatFixedFastPath, LaysOutTheRoundedValue) {
    struct Case {
        float v;
        int w, d;
        const char* expected;
    };
    const Case cases[] = {
        {-0.04f, 3, 1, "0.0"},          {-0.06f, 3, 1, "-.1"},      {-0.06f, 4, 1, "-0.1"},
        {-0.06f, 2, 1, "**"},           {0.06f, 2, 1, ".1"},        {-0.00004f, 8, 4, "  0.0000"},
        {-0.00006f, 8, 4, " -0.0001"},  {9.96f, 4, 1, "10.0"},      {9.96f, 3, 1, "***"},
        {-9.96f, 5, 1, "-10.0"},        {-9.96f, 4, 1, "****"},     {99.995f, 6, 2, "100.00"},
        {0.125f, 4, 2, "0.13"},         {-0.125f, 4, 2, "-.13"},    {2.5f, 5, 1, "  2.5"},
        {0.015f, 5, 2, " 0.02"},        {1234.5f, 8, 4, "********"}, {123.45678f, 8, 4, "123.4568"},
        {1e-30f, 5, 2, " 0.00"},        {-1e-40f, 5, 2, " 0.00"},   {8388608.0f, 8, 1, "********"},
        {0.9999999f, 8, 6, "1.000000"}, {1.5f, 1, 1, "*"},
    };
    for (const Case& c : cases) {
        char out[16];
        orvika::format_fixed(c.v, c.w, c.d, out);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(c.w)), c.expected)
            << c.v << " in w=" << c.w << " d=" << c.d;
    }
}

}  // namespace
