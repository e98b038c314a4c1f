#include "textio/format_fixed.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/fl.hpp"

namespace orvika {
namespace {

// Exact powers of ten 10^j for the fine part of the scale.
constexpr double ten_to[14] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,
                               1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};

// The coarse part of the scale: the double nearest 10^(14k - 56). For a float,
// e lies in -44..38, so k = (56 - e) / 14 runs from 1 to 7; k = 0 only pads.
constexpr double coarse_scale[8] = {1e-56, 1e-42, 1e-28, 1e-14, 1e0, 1e14, 1e28, 1e42};

// Half a unit of the n-th decimal, for rounding to n digits.
constexpr double half_unit[10] = {0.5,  0.05,  0.005,  5e-4, 5e-5,
                                  5e-6, 5e-7, 5e-8, 5e-9, 5e-10};

constexpr double log10_of_2 = 0.301029995664;
constexpr double one_fourteenth = 1.0 / 14.0;
constexpr int max_digits = 9;

// Every float, subnormals included, is a normal double with a binary exponent
// b in -149..127.
constexpr int min_binary_exponent = -149;
constexpr int binary_exponents = 127 - min_binary_exponent + 1;

// The first estimate of the decimal exponent and the scale 10^-e, worked out
// for each binary exponent ahead of time with the same double operations the
// scaling would do per number. The product truncates toward zero, so a
// negative estimate is one above the floor: the scaled value then starts just
// under 1.
struct Scale {
    int e;
    double factor;  // ten_to[j] * coarse_scale[k], rounded once
};

constexpr Scale scale_for(int b) {
    const int e = static_cast<int>(b * log10_of_2);
    const int k = static_cast<int>((56 - e) * one_fourteenth);
    const int j = 56 - e - 14 * k;
    return Scale{e, ten_to[j] * coarse_scale[k]};
}

constexpr auto make_scales() {
    struct {
        Scale of[binary_exponents];
    } table{};
    for (int b = min_binary_exponent; b <= 127; ++b) table.of[b - min_binary_exponent] = scale_for(b);
    return table;
}

constexpr auto scales = make_scales();

// A field is a few characters wide: two overlapping stores of 8, 4, 2 or 1
// bytes fill a run of it in place, where a call to memset would cost more than
// the characters.
void fill(char* out, int n, char c) noexcept {
    const std::uint64_t word = 0x0101010101010101u * static_cast<unsigned char>(c);
    if (n > 16) {
        std::memset(out, c, static_cast<std::size_t>(n));
    } else if (n >= 8) {
        std::memcpy(out, &word, 8);
        std::memcpy(out + n - 8, &word, 8);
    } else if (n >= 4) {
        std::memcpy(out, &word, 4);
        std::memcpy(out + n - 4, &word, 4);
    } else if (n >= 2) {
        std::memcpy(out, &word, 2);
        std::memcpy(out + n - 2, &word, 2);
    } else if (n == 1) {
        *out = c;
    }
}

void write_zero(int w, int d, char* out) noexcept {
    if (w < d + 1) {
        fill(out, w, '*');
        return;
    }
    fill(out, w - d - 1, ' ');
    char* p = out + (w - d - 1);
    if (w > d + 1) p[-1] = '0';
    *p++ = '.';
    fill(p, d, '0');
}

void write_special(std::uint32_t bits, int w, char* out) noexcept {
    const bool negative = (bits >> 31) != 0;
    const bool nan = (bits & 0x007FFFFFu) != 0;
    const char* word = nan ? "NaN" : "Inf";
    const int length = negative ? 4 : 3;
    if (length > w) {
        fill(out, w, '*');
        return;
    }
    fill(out, w, ' ');
    char* p = out;
    if (negative) *p++ = '-';
    for (int i = 0; i < 3; ++i) *p++ = word[i];
}

// The decimal digits of |v| (at most nine), with |v| about 0.d1d2... * 10^e.
struct Digits {
    char digit[max_digits];
    int count;
    int e;
};

// The binary exponent of a nonzero finite double: 1 <= x / 2^b < 2. Every
// float, subnormals included, is a normal double, so the exponent field is it.
int binary_exponent(double x) noexcept {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    return static_cast<int>((bits >> 52) & 0x7FF) - 1023;
}

// Adds one to the last digit that is not 9 and zeroes the digits after it; all
// nines are left as they are.
void carry(Digits& r) noexcept {
    int i = r.count - 1;
    while (i >= 0 && r.digit[i] == '9') --i;
    if (i >= 0) {
        ++r.digit[i];
        for (int t = i + 1; t < r.count; ++t) r.digit[t] = '0';
    }
}

// The digit loop as the rules state it, in double precision: s = s * 10, the
// digit is s truncated, s = s - digit. The rest left after the last digit may
// lie a hair under 1 where the exact value sat on a half-way point; a float's
// precision calls it a carry. Returns whether it does.
bool double_digit_loop(double s, Digits& r) noexcept {
    for (int i = 0; i < r.count; ++i) {
        s = s * 10.0;
        const int digit = static_cast<int>(s);
        r.digit[i] = static_cast<char>('0' + digit);
        s = s - digit;
    }
    return fl(s * 10.0) >= 10.0f;
}

// The same loop on the exact value, in whole units of 2^-57. The scaled s lies
// in [0.1, 1), so it is a whole number of units, and times 10 truncated and the
// rest are a shift and a mask: a chain of integer steps far shorter than the
// double one. Each double product s * 10 < 16 rounds by at most half its last
// place, 2^7 units, and the error so far grows tenfold a step, so after n
// digits the double loop's rest is within 128 (10^n - 1) / 9 units of the
// exact one. Where the exact rest lies farther than that from 0, from 1 and
// from the carry's threshold, both loops give the same digits and the same
// carry. Returns false, having decided nothing, when the rest is that near.
constexpr int unit_bits = 57;
constexpr std::uint64_t one_unit = std::uint64_t{1} << unit_bits;

// 128 (10^n - 1) / 9 for n digits.
constexpr std::uint64_t double_drift[max_digits + 1] = {
    0, 128, 1408, 14208, 142208, 1422208, 14222208, 142222208, 1422222208, 14222222208};

// fl(rest * 10) >= 10 exactly when the double rest * 10 is at least 10 - 2^-21,
// the half-way point below 10 (10 is the even neighbour), here in units.
constexpr std::uint64_t carry_threshold = 10 * one_unit - (std::uint64_t{1} << 36);

bool exact_digit_loop(double s, Digits& r) noexcept {
    auto m = static_cast<std::uint64_t>(static_cast<std::int64_t>(s * 0x1p57));
    for (int i = 0; i < r.count; ++i) {
        const std::uint64_t p = m * 10;
        r.digit[i] = static_cast<char>('0' + (p >> unit_bits));
        m = p & (one_unit - 1);
    }
    const std::uint64_t drift = double_drift[r.count];
    // The rest times 10 moves by ten drifts, and its own rounding by 2^7 more.
    const std::uint64_t carry_margin = 10 * drift + 128;
    const std::uint64_t rest_10 = 10 * m;
    const bool near_carry = rest_10 + carry_margin >= carry_threshold &&
                            rest_10 <= carry_threshold + carry_margin;
    if (m < drift || m >= one_unit - drift || near_carry) return false;
    if (rest_10 >= carry_threshold) carry(r);
    return true;
}

Digits make_digits(double x, int d) noexcept {
    Digits r{};
    const Scale& scale = scales.of[binary_exponent(x) - min_binary_exponent];
    int e = scale.e;
    double s = x * scale.factor;
    for (int i = 0; i < 2 && s >= 1.0; ++i) {
        s = s * 0.1;
        ++e;
    }
    int n = e + d < max_digits ? e + d : max_digits;
    if (n >= 0) {
        s = s + half_unit[n];
        if (s >= 1.0) {
            s = s * 0.1;
            ++e;
            if (n < max_digits) ++n;
        }
    }
    r.e = e;
    r.count = n > 0 ? n : 0;
    if (r.count > 0 && !exact_digit_loop(s, r) && double_digit_loop(s, r)) carry(r);
    return r;
}

// Digits past the ninth are shown as 0.
char digit_at(const Digits& r, int i) noexcept { return i < r.count ? r.digit[i] : '0'; }

void place(const Digits& r, bool negative, int w, int d, char* out) noexcept {
    const int e = r.e;
    const int sign = negative && (e > 0 || -e < d) ? 1 : 0;
    if (e > 0) {
        const int need = sign + e + d + 1;
        if (need > w) {
            fill(out, w, '*');
            return;
        }
        fill(out, w - need, ' ');
        char* p = out + (w - need);
        if (sign) *p++ = '-';
        for (int i = 0; i < e; ++i) *p++ = digit_at(r, i);
        *p++ = '.';
        for (int i = 0; i < d; ++i) *p++ = digit_at(r, e + i);
        return;
    }
    const int need = sign + d + 1;
    if (need > w) {
        fill(out, w, '*');
        return;
    }
    const bool lead_zero = w > need;
    const int start = w - need - (lead_zero ? 1 : 0);
    fill(out, start, ' ');
    char* p = out + start;
    if (sign) *p++ = '-';
    if (lead_zero) *p++ = '0';
    *p++ = '.';
    const int zeros = -e < d ? -e : d;
    fill(p, zeros, '0');
    p += zeros;
    for (int i = 0; i < d - zeros; ++i) *p++ = digit_at(r, i);
}

}  // namespace

void format_fixed(float v, int w, int d, char* out) noexcept {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    if ((bits & 0x7FFFFFFFu) == 0) {
        write_zero(w, d, out);
        return;
    }
    if ((bits & 0x7F800000u) == 0x7F800000u) {
        write_special(bits, w, out);
        return;
    }
    const bool negative = (bits >> 31) != 0;
    const double x = negative ? -static_cast<double>(v) : static_cast<double>(v);
    place(make_digits(x, d), negative, w, d, out);
}

}  // namespace orvika
