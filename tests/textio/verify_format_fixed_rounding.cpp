// format_fixed against an independent exact rounding, over millions of floats.
//
// The reference builds the exact decimal expansion of each float with big
// integers, keeps at most nine significant digits (the ones after them are
// shown as zeros), rounds half away from zero and lays the field out. The
// formatter works in double precision with a carry, so near a half-way point
// it may round the other way. Where it does, the test demands that it is the
// neighbouring rounding and that the exact remainder r below the last shown
// digit (in units of that digit) lies in the window the arithmetic explains:
//   rounded up with r < 1/2:   r >= 1/2 - carry_reach - slack(n)
//   rounded down with r >= 1/2: r < 1/2 + slack(n)
// carry_reach is where a rest after the last digit, times 10 and rounded to a
// float, reaches 10: 2^-21 / 10 of a unit. slack(n) bounds the double
// rounding error of the scaling and of n digit steps, 10^n units of 2^-50.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "textio/format_fixed.hpp"

namespace {

// A nonnegative integer in base 10^9, least significant limb first; large
// enough for 2^24 * 5^149 and for 2^24 * 2^104.
struct BigDecimal {
    std::array<std::uint32_t, 16> limb{};
    int size = 1;

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint64_t t = std::uint64_t{limb[static_cast<std::size_t>(i)]} * factor + carry;
            limb[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(t % 1000000000u);
            carry = t / 1000000000u;
        }
        while (carry != 0) {
            limb[static_cast<std::size_t>(size++)] = static_cast<std::uint32_t>(carry % 1000000000u);
            carry /= 1000000000u;
        }
    }

    std::string digits() const {
        std::string text = std::to_string(limb[static_cast<std::size_t>(size - 1)]);
        for (int i = size - 2; i >= 0; --i) {
            std::string part = std::to_string(limb[static_cast<std::size_t>(i)]);
            text += std::string(9 - part.size(), '0') + part;
        }
        return text;
    }
};

// |v| = 0.digits * 10^exponent exactly, the first digit not zero.
struct ExactDecimal {
    std::string digits;
    int exponent;
};

ExactDecimal exact_decimal(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v) & 0x7FFFFFFFu;
    const int field = static_cast<int>(bits >> 23);
    std::uint32_t m = bits & 0x7FFFFFu;
    int q = -149;
    if (field != 0) {
        m |= 0x800000u;
        q = field - 150;
    }
    BigDecimal big;
    big.limb[0] = m % 1000000000u;
    big.limb[1] = m / 1000000000u;
    big.size = big.limb[1] != 0 ? 2 : 1;
    // m * 2^q = m * 5^-q / 10^-q for negative q.
    for (int left = q; left > 0; left -= std::min(left, 30))
        big.multiply(std::uint32_t{1} << std::min(left, 30));
    int p = -q;
    for (int left = p; left > 0; left -= std::min(left, 13)) {
        std::uint32_t factor = 1;
        for (int i = 0; i < std::min(left, 13); ++i) factor *= 5;
        big.multiply(factor);
    }
    if (p < 0) p = 0;
    ExactDecimal exact{big.digits(), 0};
    exact.exponent = static_cast<int>(exact.digits.size()) - p;
    return exact;
}

struct Rounding {
    std::uint64_t kept;  // the shown significant digits as an integer, rounded down
    int zeros;           // decimal zeros after them, up to d decimals
    int count;           // how many significant digits are shown
    double rest;         // exact remainder below the last shown digit, in its units
};

Rounding round_down(const ExactDecimal& x, int d) {
    const int decimals = std::min(d, 9 - x.exponent);
    Rounding r{0, d - decimals, x.exponent + decimals, 0.0};
    if (r.count < 0) return r;  // far below the last shown digit: rest is < 0.1
    const auto digit = [&](int i) {
        return i < static_cast<int>(x.digits.size()) ? x.digits[static_cast<std::size_t>(i)] - '0'
                                                    : 0;
    };
    for (int i = 0; i < r.count; ++i) r.kept = r.kept * 10 + static_cast<std::uint64_t>(digit(i));
    double scale = 0.1;
    for (int i = r.count; i < r.count + 20; ++i, scale *= 0.1) r.rest += digit(i) * scale;
    return r;
}

std::string lay_out(bool negative, std::uint64_t kept, int zeros, int w, int d) {
    std::string number = kept == 0 ? std::string("0") : std::to_string(kept) + std::string(static_cast<std::size_t>(zeros), '0');
    if (static_cast<int>(number.size()) <= d)
        number = std::string(static_cast<std::size_t>(d + 1) - number.size(), '0') + number;
    std::string whole = number.substr(0, number.size() - static_cast<std::size_t>(d));
    const std::string fraction = number.substr(whole.size());
    if (whole == "0") whole.clear();
    const bool sign = negative && kept != 0;
    const int need = (sign ? 1 : 0) + static_cast<int>(whole.size()) + 1 + d;
    if (need > w) return std::string(static_cast<std::size_t>(w), '*');
    if (whole.empty() && w > need) whole = "0";
    std::string text = (sign ? "-" : "") + whole + "." + fraction;
    return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

std::string formatted(float v, int w, int d) {
    char out[128];
    orvika::format_fixed(v, w, d, out);
    return std::string(out, static_cast<std::size_t>(w));
}

constexpr double carry_reach = 0x1p-21 / 10.0;

double slack(int n) { return std::pow(10.0, n) * 0x1p-50; }

struct Tally {
    long compared = 0;
    long carried_up = 0;   // below half, rounded up
    long fell_short = 0;   // at or above half, rounded down
};

void compare(float v, int w, int d, Tally& tally) {
    const ExactDecimal x = exact_decimal(v);
    const Rounding r = round_down(x, d);
    const bool negative = std::signbit(v);
    const bool up = r.count >= 0 && r.rest >= 0.5;
    const std::string expected = lay_out(negative, r.kept + (up ? 1 : 0), r.zeros, w, d);
    const std::string got = formatted(v, w, d);
    ++tally.compared;
    if (got == expected) return;
    const std::string other = lay_out(negative, r.kept + (up ? 0 : 1), r.zeros, w, d);
    const double below_half = 0.5 - r.rest;
    const bool explained = got == other && r.count > 0 &&
                           (up ? -below_half < slack(r.count)
                               : below_half <= carry_reach + slack(r.count));
    if (explained) {
        ++(up ? tally.fell_short : tally.carried_up);
        return;
    }
    ADD_FAILURE() << "v=" << v << " bits=0x" << std::hex << std::bit_cast<std::uint32_t>(v)
                  << std::dec << " w=" << w << " d=" << d << " got \"" << got << "\" expected \""
                  << expected << "\" exact 0." << x.digits << "e" << x.exponent
                  << " rest=" << r.rest;
}

float random_float(std::mt19937_64& random, std::uint32_t lowest_field, std::uint32_t highest_field) {
    std::uniform_int_distribution<std::uint32_t> field(lowest_field, highest_field);
    std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFFu);
    std::uint32_t bits = field(random) << 23 | fraction(random);
    if (random() & 1) bits |= 0x80000000u;
    if ((bits & 0x7FFFFFFFu) == 0) bits |= 1;
    return std::bit_cast<float>(bits);
}

TEST(FormatFixedRounding, EveryExponentAndManyFieldShapes) {
    std::mt19937_64 random(20080301);
    std::uniform_int_distribution<int> decimals(0, 12), wide_decimals(0, 50), width(1, 24);
    Tally tally;
    for (int i = 0; i < 1000000; ++i) {
        const float v = random_float(random, 0, 254);
        const int d = (i % 4 == 0) ? wide_decimals(random) : decimals(random);
        compare(v, (i % 2 == 0) ? width(random) : 100, d, tally);
    }
}

TEST(FormatFixedRounding, ValuesOfReportSize) {
    std::mt19937_64 random(6500);
    std::uniform_int_distribution<int> decimals(0, 9), slack_width(0, 2);
    Tally tally;
    for (int i = 0; i < 1500000; ++i) {
        const float v = random_float(random, 127 - 20, 127 + 33);  // about 1e-6 to 1e10
        const int d = decimals(random);
        compare(v, 14 + d + slack_width(random), d, tally);
    }
}

// Floats nearest to a decimal half-way point (like 0.015 for two decimals) are
// where the carry and the double arithmetic decide the last digit.
TEST(FormatFixedRounding, FloatsNearestToHalfWayPoints) {
    std::mt19937_64 random(15);
    std::uniform_int_distribution<int> decimals(0, 8);
    // A float lies within the carry's reach of a half-way point only when the
    // point has few significant digits, so most draws are small.
    std::uniform_int_distribution<std::int64_t> few(0, 9), more(0, 999999);
    Tally tally;
    for (int i = 0; i < 1000000; ++i) {
        const int d = decimals(random);
        const std::int64_t units = (i % 4 != 0) ? few(random) : more(random);
        const double half_way = (static_cast<double>(units) + 0.5) / std::pow(10.0, d);
        const float v = (random() & 1) ? -static_cast<float>(half_way) : static_cast<float>(half_way);
        compare(v, 20, d, tally);
    }
    // 0.015 and 0.055 at two decimals are two of these; the carry must show.
    EXPECT_GT(tally.carried_up, 0);
    std::printf("compared %ld, rounded up below half %ld, rounded down at or above half %ld\n",
                tally.compared, tally.carried_up, tally.fell_short);
}

}  // namespace
