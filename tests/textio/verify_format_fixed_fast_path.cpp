// format_fixed against its literal step-by-step form. The formatter rounds most
// fields exactly in integers (m * 10^d / 2^shift), leaving to the double steps
// only values near one half and shapes outside that path; those steps take the
// decimal exponent estimate and the scale 10^-e from a table worked out per
// binary exponent and make the digits by exact integer steps (falling back on
// the double loop only where that loop's roundings could decide a digit or the
// carry), and every field is laid out with its own shortcuts; the literal form
// below computes every step per number in double precision, exactly as the
// rules read. The two must give the same bytes for every float in every field
// the program writes.
//
// In CI: millions of random bit patterns and report-like values. Built with
// -DORVIKA_EXHAUSTIVE_TESTS=ON, it also compares all 2^32 bit patterns for
// every (w, d) of the result and period layouts, on all cores (a few minutes).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "textio/format_fixed.hpp"
#include <orvika/report_format.hpp>

namespace {

namespace literal {

constexpr double ten_to[14] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,
                               1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
constexpr double coarse_scale[8] = {1e-56, 1e-42, 1e-28, 1e-14, 1e0, 1e14, 1e28, 1e42};
constexpr double half_unit[10] = {0.5,  0.05,  0.005,  5e-4, 5e-5,
                                  5e-6, 5e-7, 5e-8, 5e-9, 5e-10};

void format_fixed(float v, int w, int d, char* out) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    std::memset(out, ' ', static_cast<std::size_t>(w));
    auto stars = [&] { std::memset(out, '*', static_cast<std::size_t>(w)); };
    // Zero, either sign.
    if ((bits & 0x7FFFFFFFu) == 0) {
        if (w < d + 1) return stars();
        std::memset(out + w - d, '0', static_cast<std::size_t>(d));
        out[w - d - 1] = '.';
        if (w > d + 1) out[w - d - 2] = '0';
        return;
    }
    // Infinity and NaN, at the left.
    if ((bits & 0x7F800000u) == 0x7F800000u) {
        std::string text = (bits >> 31) != 0 ? "-" : "";
        text += (bits & 0x007FFFFFu) != 0 ? "NaN" : "Inf";
        if (static_cast<int>(text.size()) > w) return stars();
        std::memcpy(out, text.data(), text.size());
        return;
    }
    // Digits.
    const double x = std::abs(static_cast<double>(v));
    const int b = static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF) - 1023;
    int e = static_cast<int>(b * 0.301029995664);
    const int k = static_cast<int>((56 - e) * (1.0 / 14.0));
    const int j = 56 - e - 14 * k;
    double s = x * (ten_to[j] * coarse_scale[k]);
    if (s >= 1.0) {
        s = s * 0.1;
        e = e + 1;
        if (s >= 1.0) {
            s = s * 0.1;
            e = e + 1;
        }
    }
    int n = std::min(e + d, 9);
    if (n >= 0) {
        s = s + half_unit[n];
        if (s >= 1.0) {
            s = s * 0.1;
            e = e + 1;
            n = std::min(n + 1, 9);
        }
    }
    std::string digits;
    for (int i = 0; i < n; ++i) {
        s = s * 10.0;
        const int digit = static_cast<int>(s);
        digits += static_cast<char>('0' + digit);
        s = s - digit;
    }
    if (n > 0 && static_cast<float>(s * 10.0) >= 10.0f) {
        const auto last = digits.find_last_not_of('9');
        if (last != std::string::npos) {
            ++digits[last];
            std::fill(digits.begin() + static_cast<std::ptrdiff_t>(last) + 1, digits.end(), '0');
        }
    }
    if (e + d > 9 && w >= e + d - 9) digits.append(static_cast<std::size_t>(e + d - 9), '0');
    // Sign and placement.
    const bool sign = (bits >> 31) != 0 && (e > 0 || -e < d);
    std::string number = sign ? "-" : "";
    auto digit_at = [&](int i) { return i < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(i)] : '0'; };
    if (e > 0) {
        for (int i = 0; i < e; ++i) number += digit_at(i);
        number += '.';
        for (int i = 0; i < d; ++i) number += digit_at(e + i);
    } else {
        if (w > (sign ? 1 : 0) + d + 1) number += '0';
        number += '.';
        const int zeros = std::min(-e, d);
        number.append(static_cast<std::size_t>(zeros), '0');
        for (int i = 0; i < d - zeros; ++i) number += digit_at(i);
    }
    const int need = (sign ? 1 : 0) + (e > 0 ? e : 0) + d + 1;
    if (need > w) return stars();
    std::memcpy(out + w - static_cast<int>(number.size()), number.data(), number.size());
}

}  // namespace literal

struct Field {
    int w, d;
};

// The result layout's fields and the period message's.
constexpr Field program_fields[] = {{7, 3}, {5, 2}, {8, 2}, {7, 1}, {5, 1}, {7, 2}, {8, 4}, {6, 3}};
static_assert(std::ranges::all_of(orvika::report_columns, [](const orvika::ReportColumn& c) {
    return std::ranges::any_of(program_fields, [&c](Field f) { return f.w == c.width && f.d == c.decimals; });
}));

// Narrow, wide and undecimalled fields, to keep the general case honest too.
constexpr Field other_fields[] = {{1, 0}, {2, 1}, {3, 0}, {4, 3}, {12, 2}, {14, 9}, {20, 12}};

// The first mismatch, written out for the failure message; empty when equal.
std::string mismatch(std::uint32_t pattern, Field f) {
    const float v = std::bit_cast<float>(pattern);
    char fast[24];
    char slow[24];
    orvika::format_fixed(v, f.w, f.d, fast);
    literal::format_fixed(v, f.w, f.d, slow);
    const auto size = static_cast<std::size_t>(f.w);
    if (std::memcmp(fast, slow, size) == 0) return {};
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08x", pattern);
    return std::string("bits 0x") + hex + " w=" + std::to_string(f.w) + " d=" +
           std::to_string(f.d) + ": got \"" + std::string(fast, size) + "\", literal \"" +
           std::string(slow, size) + "\"";
}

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

#ifdef ORVIKA_EXHAUSTIVE_TESTS
TEST(FormatFixedFastPath, AgreesWithTheLiteralStepsOnEveryFloat) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr std::uint64_t slices = 4096;
    constexpr std::uint64_t per_slice = (std::uint64_t{1} << 32) / slices;
    std::atomic<std::uint64_t> next_slice{0};
    std::atomic<std::uint64_t> mismatches{0};
    std::vector<std::string> first(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (std::uint64_t slice; (slice = next_slice++) < slices;) {
                for (std::uint64_t p = slice * per_slice; p < (slice + 1) * per_slice; ++p) {
                    for (const Field f : program_fields) {
                        std::string what = mismatch(static_cast<std::uint32_t>(p), f);
                        if (!what.empty()) {
                            if (first[t].empty()) first[t] = what;
                            ++mismatches;
                        }
                    }
                }
            }
        });
    }
    for (auto& thread : pool) thread.join();
    EXPECT_EQ(mismatches.load(), 0u);
    for (const auto& what : first)
        if (!what.empty()) ADD_FAILURE() << what;
}
#endif

}  // namespace
