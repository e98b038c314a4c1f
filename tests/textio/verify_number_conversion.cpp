// The number grammar and the ten-digit conversion to float, checked by bit
// pattern: every spelling the scenario files may use, the range boundaries on
// both sides, the cut (not rounded) tenth digit, and agreement with a
// correctly rounded conversion wherever the two-step scaling is exact.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "textio/number_conversion.hpp"

namespace orvika {
namespace {

using Status = NumberResult::Status;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

struct Converted {
    NumberResult::Status status;
    float value;
    std::size_t bad_index;
};

Converted convert(const std::string& token) {
    float value = -1234.5f;  // left alone unless the token is a number
    NumberResult r = convert_number(token, value);
    return {r.status, value, r.bad_index};
}

struct ValueCase {
    const char* token;
    std::uint32_t expected;
};

constexpr std::uint32_t plus_zero = 0x00000000u;
constexpr std::uint32_t twenty_five = 0x41C80000u;
constexpr std::uint32_t one_and_half = 0x3FC00000u;
constexpr std::uint32_t minus_five = 0xC0A00000u;

const ValueCase spellings[] = {
    // Every spelling of 25.
    {"25", twenty_five}, {"25.", twenty_five}, {"+25", twenty_five}, {"2.5E1", twenty_five},
    {"2.5e+1", twenty_five}, {"2.5D1", twenty_five}, {"2.5d1", twenty_five}, {"2.5Q1", twenty_five},
    {"2.5q1", twenty_five}, {"2.5+1", twenty_five}, {"250E-1", twenty_five}, {".25E2", twenty_five},
    {"0025.000", twenty_five}, {"2.5E01", twenty_five},
    // An exponent letter or sign with no digits is exponent 0.
    {"1.5E", one_and_half}, {"1.5E+", one_and_half}, {"1.5e-", one_and_half}, {"1.5+", one_and_half},
    {"1.5D", one_and_half},
    // No nonzero digit: plus zero whatever the sign and exponent.
    {"E5", plus_zero}, {"-0", plus_zero}, {"-0.0", plus_zero}, {"-", plus_zero}, {"+", plus_zero},
    {".", plus_zero}, {"0", plus_zero}, {"-.E-7", plus_zero}, {"0E45", plus_zero}, {"-0E-4968", plus_zero},
    {"0E4968", plus_zero}, {"q", plus_zero},
    // The lead-in takes every leading '+', '-' and '0'.
    {"-5", minus_five}, {"--5", minus_five}, {"+-5", minus_five}, {"0-5", minus_five},
    {"-0-5", minus_five}, {"00-+5.", minus_five},
    {"10-5", 0x38D1B717u},  // 1e-4: the '-' after a digit is an exponent
    {"1.5-3", 0x3AC49BA6u}, {"5.-1", 0x3F000000u}, {"-.5", 0xBF000000u},
    // INF and NAN in either case, after any lead-in.
    {"inf", 0x7F800000u}, {"INF", 0x7F800000u}, {"+Inf", 0x7F800000u}, {"0inf", 0x7F800000u},
    {"-inf", 0xFF800000u}, {"-0INF", 0xFF800000u},
    {"nan", 0x7FFFFFFFu}, {"NAN", 0x7FFFFFFFu}, {"NaN", 0x7FFFFFFFu}, {"-NaN", 0xFFFFFFFFu},
    {"+-nan", 0xFFFFFFFFu},
    // Ordinary values come out as the nearest float.
    {"0.2", 0x3E4CCCCDu}, {"0.075", 0x3D99999Au}, {"-999", 0xC479C000u}, {"760", 0x443E0000u},
    {"18.5", 0x41940000u}, {"1E38", 0x7E967699u}, {"10E37", 0x7E967699u},
};

TEST(NumberConversion, SpellingsReadAsTheirValue) {
    for (const ValueCase& c : spellings) {
        Converted r = convert(c.token);
        ASSERT_EQ(r.status, Status::ok) << c.token;
        EXPECT_EQ(bits(r.value), c.expected) << c.token;
    }
}

const ValueCase boundaries[] = {
    {"3.4028235E38", 0x7F7FFFFFu},    // the largest float
    {"3.402823567E38", 0x7F7FFFFFu},  // just under the halfway point to 2^128
    {"-3.4028235E38", 0xFF7FFFFFu},
    {"1.5E-45", 0x00000001u},         // the smallest subnormal
    {"-1.5E-45", 0x80000001u},
    {"1.40129846E-45", 0x00000001u},  // just above the lower bound
    {"4.2E-45", 0x00000003u},
    {"1.17549435E-38", 0x00800000u},  // the smallest normal float
};

TEST(NumberConversion, ValuesAtTheEdgesOfTheFloatRange) {
    for (const ValueCase& c : boundaries) {
        Converted r = convert(c.token);
        ASSERT_EQ(r.status, Status::ok) << c.token;
        EXPECT_EQ(bits(r.value), c.expected) << c.token;
    }
}

TEST(NumberConversion, OutOfRange) {
    const char* tokens[] = {
        "1E39",            // E is 40
        "0.1E40",          // E is 40 as well
        "-1E39",
        "1e50",
        "9.999999999E38",  // E is 39, but beyond the float range
        "3.402823568E38",  // just past the halfway point to 2^128
        "3.4028236E38",
        "1E-46",           // E is -45, below the smallest subnormal
        "1E-45",           // not above the lower bound
        "1.4012984E-45",
        "-1.4E-45",
        "0.00000000000000000000000000000000000000000000001",  // E is -46
        "0E5000",          // the written exponent's limit, though the value is zero
        "0E-5000",
        "1E4969",
        "-.0D+4969",
        "1E5000x",         // the limit is met before the bad character is seen
        "1E-99999999999999999999999",
    };
    for (const char* token : tokens) EXPECT_EQ(convert(token).status, Status::out_of_range) << token;
}

TEST(NumberConversion, BadCharacterIsFoundAtItsIndex) {
    struct BadCase {
        const char* token;
        std::size_t index;
    };
    const BadCase cases[] = {
        {"1.2.3", 3}, {"5e3x", 3}, {"12a", 2}, {"x", 0}, {"0x10", 1},
        {"Infinity", 3}, {"-infx", 4}, {"nan1", 3}, {"IN", 0}, {"NA", 0}, {"+-i", 2},
        {"1E5.0", 3}, {"1.5E+-3", 5}, {"1.5-3-2", 5}, {"1d5e3", 3}, {"1.5F3", 3},
        {"1'", 1}, {"1(2", 1}, {"2*3", 1}, {"..", 1}, {"1E 5", 2}, {"1E40x", 4},
    };
    for (const BadCase& c : cases) {
        Converted r = convert(c.token);
        ASSERT_EQ(r.status, Status::invalid_character) << c.token;
        EXPECT_EQ(r.bad_index, c.index) << c.token;
    }
}

TEST(NumberConversion, OnlyTheFirstTenSignificantDigitsCount) {
    // Cut to 0.1234567890: the same float as 0.123456789.
    EXPECT_EQ(bits(convert("0.12345678901234").value), bits(convert("0.123456789").value));
    // Cut to 16777217.00, halfway between two floats: ties to even gives
    // 2^24, where the full value would round up to 16777218.
    EXPECT_EQ(bits(convert("16777217.00000000001").value), 0x4B800000u);
    EXPECT_EQ(bits(convert("16777217").value), 0x4B800000u);
    EXPECT_EQ(bits(convert("16777219").value), 0x4B800002u);  // tie, up to even
    // Ignored digits still place the decimal point.
    EXPECT_EQ(bits(convert("12345678909999").value), bits(1.234567890e13f));
}

TEST(NumberConversion, LongTokensReadAsTheirShortForm) {
    std::string zeros(300, '0');
    EXPECT_EQ(bits(convert(zeros + "5").value), bits(5.0f));
    EXPECT_EQ(bits(convert("-" + zeros + "5").value), bits(-5.0f));
    EXPECT_EQ(bits(convert("0." + zeros + "5E300").value), bits(0.5f));
    EXPECT_EQ(bits(convert("2.5" + zeros).value), bits(2.5f));
    EXPECT_EQ(bits(convert("1" + std::string(30, '0')).value), bits(1e30f));
    EXPECT_EQ(convert("1" + zeros).status, Status::out_of_range);
    EXPECT_EQ(convert(zeros + "x").bad_index, 300u);
}

// A decimal exactly halfway between two floats: the two roundings of the
// scaling in double move it off the tie unless both products are exact.
bool is_float_tie(const char* text) {
    double d = std::strtod(text, nullptr);
    float f = std::strtof(text, nullptr);
    float below = std::nextafter(f, 0.0f);
    float above = std::nextafter(f, INFINITY);
    return d == (static_cast<double>(below) + f) / 2 || d == (static_cast<double>(above) + f) / 2;
}

TEST(NumberConversion, AgreesWithCorrectRoundingAwayFromTies) {
    std::mt19937_64 random(20240517);
    int compared = 0;
    for (int n = 0; n < 4000; ++n) {
        int digits = 1 + static_cast<int>(random() % 9);
        std::uint64_t m = 1 + random() % 9;
        for (int d = 1; d < digits; ++d) m = m * 10 + random() % 10;
        int exponent = -54 + static_cast<int>(random() % 94);
        char text[40];
        std::snprintf(text, sizeof text, "%lluE%d", static_cast<unsigned long long>(m), exponent);

        Converted r = convert(text);
        double nearest = std::strtod(text, nullptr);
        bool in_range = nearest <= 3.4028235677973366e38 && nearest > 1.4012984591045735e-45;
        ASSERT_EQ(r.status, in_range ? Status::ok : Status::out_of_range) << text;
        if (!in_range || is_float_tie(text)) continue;
        EXPECT_EQ(bits(r.value), bits(std::strtof(text, nullptr))) << text;
        ++compared;
    }
    EXPECT_GT(compared, 2000);  // the exponent range is wide enough to leave most in range
}

TEST(NumberConversion, TiesFollowTheScalingNotTheDecimal) {
    // 6762333.75 lies halfway between 6762333.5 and 6762334; m * 10^12 and
    // the step by 1e-14 are both rounded and land just below the tie, so the
    // value reads as the lower float where a correctly rounded reading would
    // take the even upper one.
    EXPECT_TRUE(is_float_tie("676233375E-2"));
    EXPECT_EQ(bits(convert("676233375E-2").value), 0x4ACE5EBBu);
    EXPECT_EQ(bits(std::strtof("676233375E-2", nullptr)), 0x4ACE5EBCu);
    // 11864820.5 the same way: the lower (odd) float.
    EXPECT_EQ(bits(convert("11864820.5").value), 0x4B350AF5u);
}

}  // namespace
}  // namespace orvika
