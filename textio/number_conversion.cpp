/*
 * Turns one text token into a float in a single left-to-right scan: signs and leading zeros, then
 * Inf or NaN, then the mantissa, then the exponent. The stages share one index, and the first that
 * cannot go on returns its status at once. Digits are gathered as an integer, scaled in double and
 * narrowed to a float only at the end. The caller's value is written only when the result is ok.
 */
#include "textio/number_conversion.hpp"

#include <bit>
#include <cstdint>
#include <limits>

#include "base/fl.hpp"
#include "textio/decimal_scaling.hpp"

namespace orvika {
namespace {

// Digits past the tenth are cut, not rounded, which keeps m below 10^10 as scale requires.
constexpr int max_kept_digits = 10;
constexpr std::int64_t max_written_exponent = 4968;
using decimal_scaling::max_decimal_exponent;
using decimal_scaling::min_decimal_exponent;

// Halfway between the largest float and 2^128, and just below 2^-149: what
// the scaled value must stay within.
constexpr double largest_scaled = 3.4028235677973366e38;
constexpr double smallest_scaled = 1.4012984591045735e-45;

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr char upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool is_exponent_letter(char c) noexcept {
    char u = upper(c);
    return u == 'D' || u == 'E' || u == 'Q';
}

// Needs at <= s.size(), or the subtraction wraps; word must be upper case, since only s is folded.
bool matches_word(std::string_view s, std::size_t at, std::string_view word) noexcept {
    if (s.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (upper(s[at + i]) != word[i]) return false;
    return true;
}

NumberResult invalid_at(std::size_t index) noexcept { return {NumberResult::Status::invalid_character, index}; }

NumberResult out_of_range() noexcept { return {NumberResult::Status::out_of_range, 0}; }

NumberResult number(float& value, float x) noexcept {
    value = x;
    return {NumberResult::Status::ok, 0};
}

NumberResult special(std::string_view s, std::size_t at, bool negative, bool is_nan, float& value) noexcept {
    // The word must end the token: "-INFINITY" fails at index 4, the first character after "INF".
    if (s.size() - at != 3) return invalid_at(at + 3);  // INFINITY and the like
    if (is_nan) return number(value, std::bit_cast<float>(negative ? 0xFFFFFFFFu : 0x7FFFFFFFu));
    float inf = std::numeric_limits<float>::infinity();
    return number(value, negative ? -inf : inf);
}

}  // namespace

NumberResult convert_number(std::string_view s, float& value) noexcept {
    const std::size_t size = s.size();
    std::size_t i = 0;

    bool negative = false;
    // Signs and zeros may mix in any order and one minus is enough, so "-0+5" reads as -5.
    for (; i < size && (s[i] == '+' || s[i] == '-' || s[i] == '0'); ++i)
        if (s[i] == '-') negative = true;

    if (i < size && upper(s[i]) == 'I' && matches_word(s, i, "INF")) return special(s, i, negative, false, value);
    if (i < size && upper(s[i]) == 'N' && matches_word(s, i, "NAN")) return special(s, i, negative, true, value);

    // Mantissa. point_exponent counts digits before the point from the first
    // significant one on, less the zeros between the point and that digit.
    std::uint64_t m = 0;
    int kept = 0;
    // m and its digit count as of the last nonzero kept digit: the kept
    // digits with their trailing zeros dropped.
    std::uint64_t m_trimmed = 0;
    int n_trimmed = 0;
    std::int64_t point_exponent = 0;
    bool significant = false;
    bool point = false;
    // "0.00120" arrives here as ".00120": the two zeros give point_exponent -2, m ends at 120, and
    // the trimmed pair is 12 with 2 digits, so 0.12 x 10^-2.
    for (; i < size; ++i) {
        char c = s[i];
        if (c == '.') {
            if (point) return invalid_at(i);
            point = true;
        } else if (is_digit(c)) {
            if (c != '0') significant = true;
            if (significant) {
                if (kept < max_kept_digits) {
                    m = m * 10 + static_cast<std::uint64_t>(c - '0');
                    ++kept;
                    if (c != '0') {
                        m_trimmed = m;
                        n_trimmed = kept;
                    }
                }
                // Counted even for digits that were cut, since they still set the magnitude.
                if (!point) ++point_exponent;
            } else if (point) {
                --point_exponent;
            }
        } else {
            break;
        }
    }

    // Exponent: a letter with an optional sign, or a bare sign.
    std::int64_t written = 0;
    bool written_negative = false;
    if (i < size) {
        if (is_exponent_letter(s[i])) {
            ++i;
            if (i < size && (s[i] == '+' || s[i] == '-')) written_negative = s[i++] == '-';
        } else if (s[i] == '+' || s[i] == '-') {
            written_negative = s[i++] == '-';
        } else {
            return invalid_at(i);
        }
        for (; i < size && is_digit(s[i]); ++i) {
            written = written * 10 + (s[i] - '0');
            // Tested after each digit, so written cannot overflow; a zero mantissa does not exempt
            // a token from it.
            if (written > max_written_exponent) return out_of_range();
        }
        if (i < size) return invalid_at(i);
    }

    // Comes before the range test on e, so "0E99" is zero; the sign is dropped.
    if (m_trimmed == 0) return number(value, 0.0f);

    // "250" gives e = 3 and m_trimmed = 25, so t = 57, k = 4, j = 1 and x = 25 x 10 x 1.
    std::int64_t e = point_exponent + (written_negative ? -written : written);
    // Also keeps t within the scale table, which is indexed unchecked.
    if (e > max_decimal_exponent || e < min_decimal_exponent) return out_of_range();

    double x = decimal_scaling::scale(m_trimmed, e + 56 - n_trimmed);
    // Still needed after the test on e: 0.9 x 10^39 passes that one but exceeds a float.
    if (x > largest_scaled || !(x > smallest_scaled)) return out_of_range();
    return number(value, fl(negative ? -x : x));
}

}  // namespace orvika
