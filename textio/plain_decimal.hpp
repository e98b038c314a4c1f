#pragma once
// read_plain_decimal: the reader's fast path for a value written the way
// nearly every scenario value is, an optional sign, up to 7 digits, and an
// optional point with up to 7 more (`-24.80`, `760.0`, `0.075`, `1`). It reads
// the token straight from the line, eight bytes at a time, and gives the very
// float the general conversion gives: the same kept digits, the same trailing
// zeros dropped, the same two-product scaling. Anything else (an exponent, a
// repeat, more digits, a letter) is left to the general path: the function
// then returns false and has moved nothing.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/fl.hpp"
#include "textio/decimal_scaling.hpp"
#include "textio/powers_of_ten.hpp"

namespace orvika {
namespace plain_decimal {

// The 8 bytes of `line` from `at` on, the first in the low byte; bytes past
// the line's end read as 0. False when the line is too short to load from.
inline bool load_eight(std::string_view line, std::size_t at, std::uint64_t& word) noexcept {
    const std::size_t size = line.size();
    if (at + 8 <= size) {
        std::memcpy(&word, line.data() + at, 8);
        return true;
    }
    if (at >= size) {
        word = 0;
        return true;
    }
    if (size < 8) return false;
    // The last 8 bytes of the line, shifted down so that `at` comes first.
    std::memcpy(&word, line.data() + size - 8, 8);
    word >>= 8 * (at + 8 - size);
    return true;
}

// How many of the word's leading bytes are the digits 0 to 9 (8 when all).
// A borrow or carry between bytes starts only at a byte that is not a digit,
// so the first flagged byte is the first non-digit.
inline int leading_digits(std::uint64_t word) noexcept {
    std::uint64_t flags =
        ((word - 0x3030303030303030u) | (word + 0x4646464646464646u)) & 0x8080808080808080u;
    return flags == 0 ? 8 : std::countr_zero(flags) / 8;
}

// The value of the word's first `count` bytes (digits, count 0 to 7) as a
// decimal number: the digits are moved to the top, below them zeros, and the
// eight digits combined in three multiplications.
inline std::uint64_t digits_value(std::uint64_t word, int count) noexcept {
    if (count == 0) return 0;
    std::uint64_t v = (word - 0x3030303030303030u) << (8 * (8 - count));
    v = (v * 10) + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * 0x000F424000000064u) +
         (((v >> 16) & 0x000000FF000000FFu) * 0x0000271000000001u)) >>
        32;
    return v & 0xFFFFFFFFu;
}

constexpr bool ends_token(char c) noexcept { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

}  // namespace plain_decimal

// `pos` is where the scan met a character that is not a separator. On success
// the value is stored and `pos` stands on the character after the token (a
// separator or the end of the line).
inline bool read_plain_decimal(std::string_view line, std::size_t& pos, float& value) noexcept {
    using namespace plain_decimal;
    if constexpr (std::endian::native != std::endian::little) return false;
    if (pos >= line.size()) return false;
    std::size_t i = pos;
    bool negative = false;
    if (line[i] == '-' || line[i] == '+') negative = line[i++] == '-';
    std::uint64_t word;
    if (!load_eight(line, i, word)) return false;
    const int whole = leading_digits(word);
    if (whole == 8) return false;
    std::size_t end = i + static_cast<std::size_t>(whole);
    std::uint64_t m = digits_value(word, whole);
    int fraction = 0;
    if (end < line.size() && line[end] == '.') {
        std::uint64_t after;
        if (!load_eight(line, end + 1, after)) return false;
        fraction = leading_digits(after);
        if (fraction == 8) return false;
        m = m * powers_of_ten::exact_uint64[static_cast<std::size_t>(fraction)] + digits_value(after, fraction);
        end += 1 + static_cast<std::size_t>(fraction);
    }
    if (end < line.size() && !ends_token(line[end])) return false;
    // More than ten significant digits are cut, not rounded: the general path.
    if (m >= 10000000000u) return false;
    // The general conversion drops the trailing zeros of the kept digits
    // first; here that cannot change the float, so the step is left out.
    // With t = 56 - fraction (49 to 56), and t' = t + zeros after the drop:
    // both at most 55 scale the same integer m x 10^(t - 42) by the same
    // 1e-14, so they round alike; both 56 or more multiply exactly; t <= 55 <
    // t' means a whole number below 10^7 that the drop gives exactly, and the
    // other way lands within a few double ulps of it, never on a float
    // half-way point. E stays within -6 to 10 and x far inside the float
    // range, so neither range check can fire here.
    const double x = decimal_scaling::scale(m, 56 - fraction);
    // The sign goes on as a bit, not a branch: values of either sign come in
    // no order a predictor could learn. No nonzero digit (m = 0, so x = +0)
    // reads as plus zero whatever the sign.
    const std::uint64_t sign_bit = std::uint64_t{negative && m != 0} << 63;
    value = fl(std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) ^ sign_bit));
    pos = end;
    return true;
}

}  // namespace orvika
