/*
 * Writes a float as a fixed-point field in slow, plain steps and checks orvika::format_fixed
 * against the result for one bit pattern and field shape. Zero, infinity and NaN leave early; any
 * other value becomes a fraction s below 1 with a decimal exponent e, is rounded at its last shown
 * digit, cut into at most nine digits and set at the right. Rounding may raise e, so digits, sign
 * and width are settled only after it.
 */
#pragma once
// format_fixed's steps as the rules read, each in double precision per number,
// and the comparison of the formatter with them: shared by the test that runs
// in every build and the sweep over every float, which is built on request.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "textio/format_fixed.hpp"
#include <orvika/report_format.hpp>

namespace orvika::test {

namespace literal {

inline constexpr double ten_to[14] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,
                                      1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
inline constexpr double coarse_scale[8] = {1e-56, 1e-42, 1e-28, 1e-14, 1e0, 1e14, 1e28, 1e42};
inline constexpr double half_unit[10] = {0.5,  0.05,  0.005,  5e-4, 5e-5,
                                         5e-6, 5e-7, 5e-8, 5e-9, 5e-10};

// Fills exactly w bytes of out and adds no terminator; a value that does not fit leaves w
// asterisks.
inline void format_fixed(float v, int w, int d, char* out) {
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
    // k and j split the factor 10^-e over the two tables. For 1500, e is 3, so k = 3 and j = 11,
    // and 1e11 * 1e-14 gives s = 1.5.
    const int k = static_cast<int>((56 - e) * (1.0 / 14.0));
    const int j = 56 - e - 14 * k;
    double s = x * (ten_to[j] * coarse_scale[k]);
    // The estimate of e can be two too low: 15 starts with e = 0, and s goes 15, 1.5, 0.15 while e
    // ends at 2.
    if (s >= 1.0) {
        s = s * 0.1;
        e = e + 1;
        if (s >= 1.0) {
            s = s * 0.1;
            e = e + 1;
        }
    }
    int n = std::min(e + d, 9);
    // With n = 0 rounding can still create a digit: 0.00006 at d = 4 has s = 0.6 and e = -4,
    // becomes 1.1, then 0.11 with e = -3 and n = 1. A negative n leaves no digits.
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
    // s now holds what follows the last digit, half unit included. For 0.015 at d = 2 it is
    // 0.99999997, ten times which rounds to 10 as a float, so the digit 1 becomes 2.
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
    // Keeps reads in bounds when a narrow w skipped the padding above; such a number ends as
    // asterisks.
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
    // Leaves out the optional leading zero, which is added only when it fits.
    const int need = (sign ? 1 : 0) + (e > 0 ? e : 0) + d + 1;
    if (need > w) return stars();
    std::memcpy(out + w - static_cast<int>(number.size()), number.data(), number.size());
}

}  // namespace literal

struct Field {
    int w, d;
};

// The result layout's fields and the period message's.
inline constexpr Field program_fields[] = {{7, 3}, {5, 2}, {8, 2}, {7, 1}, {5, 1}, {7, 2}, {8, 4}, {6, 3}};
// A report column whose shape is not listed above stops the build; extra shapes are allowed.
static_assert(std::ranges::all_of(orvika::report_columns, [](const orvika::ReportColumn& c) {
    return std::ranges::any_of(program_fields, [&c](Field f) { return f.w == c.width && f.d == c.decimals; });
}));

// The first mismatch, written out for the failure message; empty when equal.
inline std::string mismatch(std::uint32_t pattern, Field f) {
    const float v = std::bit_cast<float>(pattern);
    // These buffers limit f.w to 24.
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

}  // namespace orvika::test
