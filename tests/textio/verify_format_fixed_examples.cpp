// format_fixed on chosen values: each row is a float (decimal literal, rounded
// to the nearest float, or an exact bit pattern), a width and a number of
// decimals, and the exact field expected.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "textio/format_fixed.hpp"

namespace {

struct Case {
    float value;
    int w;
    int d;
    const char* expected;
};

float bits(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

std::string format(float v, int w, int d) {
    // Guard bytes on both sides catch a write outside the field.
    std::string buffer(static_cast<std::size_t>(w) + 2, '#');
    orvika::format_fixed(v, w, d, buffer.data() + 1);
    EXPECT_EQ(buffer.front(), '#');
    EXPECT_EQ(buffer.back(), '#');
    return buffer.substr(1, static_cast<std::size_t>(w));
}

void check(const Case& c) {
    EXPECT_EQ(format(c.value, c.w, c.d), c.expected)
        << "value " << c.value << " (bits 0x" << std::hex << std::bit_cast<std::uint32_t>(c.value)
        << std::dec << ") w=" << c.w << " d=" << c.d;
}

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(FormatFixed, ZeroHasNoSignAndNeedsOnlyThePointAndDecimals) {
    const Case cases[] = {
        {0.0f, 5, 1, "  0.0"},    {-0.0f, 5, 1, "  0.0"},   {0.0f, 2, 1, ".0"},
        {-0.0f, 2, 1, ".0"},      {0.0f, 1, 1, "*"},        {-0.0f, 1, 1, "*"},
        {-0.0f, 8, 4, "  0.0000"}, {0.0f, 1, 0, "."},       {0.0f, 3, 0, " 0."},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatFixed, InfinityAndNaNAreTextAtTheLeft) {
    const Case cases[] = {
        {inf, 8, 4, "Inf     "},
        {-inf, 8, 4, "-Inf    "},
        {bits(0x7FC00000u), 8, 4, "NaN     "},
        {bits(0x7F800001u), 8, 4, "NaN     "},  // a signalling NaN is a NaN too
        {bits(0xFFC00000u), 8, 4, "-NaN    "},
        {inf, 2, 0, "**"},
        {-inf, 2, 0, "**"},
        {bits(0x7FC00000u), 2, 0, "**"},
        {inf, 3, 1, "Inf"},
        {-inf, 3, 1, "***"},
        {-inf, 4, 1, "-Inf"},
        {bits(0x7FC00000u), 6, 3, "NaN   "},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatFixed, LeadingZeroOnlyWhenThereIsRoom) {
    const Case cases[] = {
        {0.5f, 3, 1, "0.5"}, {0.5f, 2, 1, ".5"}, {-0.5f, 3, 1, "-.5"},
        {-0.5f, 2, 1, "**"}, {-0.5f, 4, 1, "-0.5"}, {0.5f, 6, 1, "   0.5"},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatFixed, RoundsHalfAwayFromZeroOnTheFloatsValue) {
    const Case cases[] = {
        {0.125f, 4, 2, "0.13"},
        {0.375f, 4, 2, "0.38"},
        {-0.125f, 5, 2, "-0.13"},
        {2.5f, 3, 0, " 3."},
        {0.5f, 2, 0, "1."},
        {0.3f, 3, 0, " 0."},
        {-0.3f, 3, 0, " 0."},
        {0.35f, 3, 1, "0.3"},  // just below 0.35 as a float
        {0.15f, 3, 1, "0.2"},  // just above 0.15 as a float
        {-0.00004f, 8, 4, "  0.0000"},
        {-0.00005f, 8, 4, "  0.0000"},  // just below half a unit: rounds to zero, no sign
        {-0.00006f, 8, 4, " -0.0001"},  // rounds up into a shown digit: signed
        {0.00005f, 8, 4, "  0.0000"},
        {0.0000501f, 8, 4, "  0.0001"},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatFixed, CarryRoundsUpValuesAHairBelowHalfway) {
    const Case cases[] = {
        {0.015f, 4, 2, "0.02"},  // 0.014999999664...
        {0.055f, 4, 2, "0.06"},  // 0.054999999701...
        {0.015f, 6, 3, " 0.015"},
        {-1.5f, 6, 3, "-1.500"},
        // 0.95 as a float is 0.949999988..., further below the half-way point
        // than the carry reaches.
        {0.95f, 3, 1, "0.9"},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatFixed, RoundingUpCanAddAnIntegerDigit) {
    const Case cases[] = {
        {9.9996f, 7, 3, " 10.000"},
        {9.9996f, 6, 3, "10.000"},
        {9.9996f, 5, 3, "*****"},
        {9.5f, 3, 0, "10."},
        {99.5f, 4, 0, "100."},  // exact halves whose digits are all nines
        {999999.5f, 8, 0, "1000000."},
        {bits(0x3F7FFFFFu), 10, 8, "0.99999994"},  // the float just below 1
        {bits(0x3F7FFFFFu), 10, 7, " 0.9999999"},
        {bits(0x3F7FFFFFu), 10, 6, "  1.000000"},
        {-0.96f, 4, 1, "-1.0"},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatFixed, TooWideFillsTheFieldWithAsterisks) {
    const Case cases[] = {
        {99999.99f, 8, 2, "99999.99"},  // exactly full
        {100000.0f, 8, 2, "********"},
        {-9999.99f, 8, 2, "-9999.99"},
        {-10000.0f, 8, 2, "********"},
        {1234.5f, 8, 4, "********"},
        {12.5f, 8, 4, " 12.5000"},
        {-0.5f, 1, 0, "*"},
        {7.0f, 1, 0, "*"},
        {7.0f, 2, 0, "7."},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatFixed, DigitsBeyondTheNinthAreZeros) {
    const Case cases[] = {
        {123456789.0f, 12, 2, "123456792.00"},  // the float is 123456792
        {16777217.0f, 11, 2, "16777216.00"},
        {bits(0x3DCCCCCDu), 14, 12, "0.100000001000"},  // 0.100000001490116...
        {bits(0x3EAAAAABu), 13, 11, "0.33333334300"},   // 0.333333343267...
        {bits(0x7F7FFFFFu), 42, 2, "340282347000000000000000000000000000000.00"},
        {bits(0x7F7FFFFFu), 41, 2, "*****************************************"},
        {bits(0xFF7FFFFFu), 43, 2, "-340282347000000000000000000000000000000.00"},
        {1e10f, 14, 2, "10000000000.00"},
        {1e10f, 13, 2, "*************"},
    };
    for (const Case& c : cases) check(c);
}

TEST(FormatFixed, SubnormalsAndTinyValues) {
    const Case cases[] = {
        // The smallest subnormal, 1.40129846e-45: 44 zeros after the point
        // and then its digits.
        {bits(0x00000001u), 49, 47, "0.00000000000000000000000000000000000000000000140"},
        {bits(0x00000001u), 62, 60,
         "0.000000000000000000000000000000000000000000001401298460000000"},
        {bits(0x80000001u), 9, 4, "   0.0000"},
        {bits(0x00800000u), 46, 44, "0.00000000000000000000000000000000000001175494"},  // 1.17549435e-38
        {1e-5f, 8, 4, "  0.0000"},
    };
    for (const Case& c : cases) check(c);
}

}  // namespace
