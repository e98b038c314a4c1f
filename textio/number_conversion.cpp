#include "textio/number_conversion.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <limits>

#include "runtime/fl.hpp"

namespace orvika {
namespace {

constexpr int max_kept_digits = 10;
constexpr std::int64_t max_written_exponent = 4968;
constexpr int max_decimal_exponent = 39;
constexpr std::int64_t min_decimal_exponent = -45;

// Halfway between the largest float and 2^128, and just below 2^-149: what
// the scaled value must stay within.
constexpr double largest_scaled = 3.4028235677973366e38;
constexpr double smallest_scaled = 1.4012984591045735e-45;

constexpr double one_fourteenth = 1.0 / 14.0;

// 10^j, exact in a double.
constexpr double exact_power[14] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13,
};

// The double nearest 10^(14k - 56).
constexpr double scale_power[7] = {1e-56, 1e-42, 1e-28, 1e-14, 1e0, 1e14, 1e28};

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr char upper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool is_exponent_letter(char c) noexcept {
    char u = upper(c);
    return u == 'D' || u == 'E' || u == 'Q';
}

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
    if (s.size() - at != 3) return invalid_at(at + 3);  // INFINITY and the like
    if (is_nan) return number(value, std::bit_cast<float>(negative ? 0xFFFFFFFFu : 0x7FFFFFFFu));
    float inf = std::numeric_limits<float>::infinity();
    return number(value, negative ? -inf : inf);
}

// The two factors of the scaling for each t = E + 56 - n: 10^j and P(k), with
// k = t * c truncated toward zero and j = t - 14k. E is already within its
// bounds when the table is used, so t runs from 1 to 94. Worked out once, by
// the same double arithmetic, so that a value needs two products and no
// conversions.
struct ScaleFactors {
    double exact;
    double rounded;
};

constexpr int max_t = max_decimal_exponent + 56 - 1;

constexpr std::array<ScaleFactors, max_t + 1> make_scale_table() {
    std::array<ScaleFactors, max_t + 1> table{};
    for (int t = 1; t <= max_t; ++t) {
        auto k = static_cast<int>(static_cast<double>(t) * one_fourteenth);
        int j = t - 14 * k;
        table[static_cast<std::size_t>(t)] = {exact_power[j], scale_power[k]};
    }
    return table;
}

constexpr std::array<ScaleFactors, max_t + 1> scale_table = make_scale_table();

double scale(std::uint64_t m, int n, std::int64_t e) noexcept {
    const ScaleFactors& f = scale_table[static_cast<std::size_t>(e + 56 - n)];
    double x = static_cast<double>(static_cast<std::int64_t>(m)) * f.exact;  // m < 10^10: a signed conversion is one instruction
    return x * f.rounded;
}

}  // namespace

NumberResult convert_number(std::string_view s, float& value) noexcept {
    const std::size_t size = s.size();
    std::size_t i = 0;

    bool negative = false;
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
            if (written > max_written_exponent) return out_of_range();
        }
        if (i < size) return invalid_at(i);
    }

    if (m_trimmed == 0) return number(value, 0.0f);

    std::int64_t e = point_exponent + (written_negative ? -written : written);
    if (e > max_decimal_exponent || e < min_decimal_exponent) return out_of_range();

    double x = scale(m_trimmed, n_trimmed, e);
    if (x > largest_scaled || !(x > smallest_scaled)) return out_of_range();
    return number(value, fl(negative ? -x : x));
}

}  // namespace orvika
