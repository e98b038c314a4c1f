#include "textio/format_fixed.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/fl.hpp"
#include "textio/powers_of_ten.hpp"

// The fast path lays characters out in 64-bit words, first character lowest.
static_assert(std::endian::native == std::endian::little);

namespace orvika {
namespace {

// The scale 10^-e is T(j) x P(k): T(j) = 10^j exact, j 0 to 13, and P(k) the
// double nearest 10^(14k - 56). For a float, e lies in -44..38, so
// k = (56 - e) / 14 runs from 1 to 7.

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
    double factor;  // T(j) * P(k), rounded once
};

constexpr Scale scale_for(int b) {
    const int e = static_cast<int>(b * log10_of_2);
    const int k = static_cast<int>((56 - e) * one_fourteenth);
    const int j = 56 - e - 14 * k;
    return Scale{e, powers_of_ten::exact_double[static_cast<std::size_t>(j)] *
                        powers_of_ten::nearest_14k_minus_56[static_cast<std::size_t>(k)]};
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


// The exact integer path. A finite nonzero float is m * 2^-shift with m below
// 2^24, so for d of 1 to 7 the exact value |v| * 10^d is m * 10^d / 2^shift,
// m * 10^d below 2^48: its whole part and its fraction come out of one
// multiplication, a shift and a mask, with no rounding at all. Below 10^8 the
// literal steps make that value's digits with no digit count capped at nine,
// and what they compute is (|v| * 10^d) (1 + r) + 1/2 truncated, rounded up
// once more by the carry when its rest reaches 1 - 4.8e-8: the scaling and the
// half-unit's roundings leave |r| under 8 * 2^-53 (under 9e-8 of a unit below
// 10^8), the digit loop's doubles drift by under 1e-7 of a unit, and the carry
// reaches 4.8e-8 below the half-way point. So wherever the exact fraction lies
// farther than 2^-18 (3.8e-6) of a unit from one half, the literal steps give
// round half away from zero of the exact value, and so does this path; nearer
// (exact ties included) and everywhere else the literal steps decide.
constexpr int fast_max_decimals = 7;
constexpr int fast_max_width = 8;
constexpr std::uint64_t fast_limit = 100'000'000;
constexpr int window_bits = 18;

// One half and the window around it, in a fraction whose binary point stands
// above bit 63.
constexpr std::uint64_t half_64 = std::uint64_t{1} << 63;
constexpr std::uint64_t window_64 = std::uint64_t{1} << (64 - window_bits);

// |v| * 10^d rounded half away from zero, into n; false, with n untouched, where
// the literal steps must decide.
bool exact_rounded(std::uint32_t bits, int d, std::uint32_t& n) noexcept {
    const auto biased = static_cast<int>((bits >> 23) & 0xFF);
    // From 2^23 up the value is whole and, with its point and a decimal, wider
    // than eight characters: the literal steps write the asterisks.
    if (biased >= 150) return false;
    const std::uint64_t m = (bits & 0x007FFFFFu) | (std::uint64_t{biased != 0} << 23);
    // Below 2^-63 (subnormals too) m * 10^d / 2^shift is under 2^-15 of a unit,
    // as it is with the shift cut to 63: zero, and nowhere near one half.
    const int shift = std::min(150 - biased, 63);
    const std::uint64_t p = m * powers_of_ten::exact_uint64[static_cast<std::size_t>(d)];
    const std::uint64_t fraction = p << (64 - shift);
    // |fraction - half| <= window as one unsigned comparison: a branch on which
    // side of one half it lies would be a coin toss per field.
    if (fraction - half_64 + window_64 <= 2 * window_64) return false;
    const std::uint64_t rounded = (p >> shift) + (fraction >> 63);
    if (rounded >= fast_limit) return false;
    n = static_cast<std::uint32_t>(rounded);
    return true;
}

// n below 10^8 as eight digit values with leading zeros, the first in the
// lowest byte: halves of four digits, quarters of two, then single digits,
// each split in all lanes at once by a multiply that divides by 100 or 10
// exactly for lanes this small (x * 5243 >> 19 for x below 10^4, x * 103 >> 10
// below 100).
std::uint64_t eight_digit_values(std::uint32_t n) noexcept {
    const std::uint64_t high = n / 10'000;
    std::uint64_t z = high | (std::uint64_t{n - static_cast<std::uint32_t>(high) * 10'000} << 32);
    const std::uint64_t hundreds = ((z * 5243) >> 19) & 0x0000007F0000007Fu;
    z = hundreds | ((z - 100 * hundreds) << 16);
    const std::uint64_t tens = ((z * 103) >> 10) & 0x000F000F000F000Fu;
    return tens | ((z - 10 * tens) << 8);
}

// The decimal digits of n from its digit values, the leading zero bytes being
// the low ones; 0 counts as one digit, which with d of 1 or more still leaves
// the whole part empty. The top bit set spares the count its test for zero.
int decimal_digits(std::uint64_t values) noexcept {
    return 8 - static_cast<int>(static_cast<unsigned>(std::countr_zero(values | std::uint64_t{1} << 63)) / 8);
}

// The last w of the eight characters in `field` (the first character in the
// lowest byte), stored straight from the register in at most two overlapping
// pieces.
void store_field_end(std::uint64_t field, int w, char* out) noexcept {
    if (w == 8) {
        std::memcpy(out, &field, 8);
    } else if (w >= 4) {
        const auto head = static_cast<std::uint32_t>(field >> (8 * (8 - w)));
        const auto tail = static_cast<std::uint32_t>(field >> 32);
        std::memcpy(out, &head, 4);
        std::memcpy(out + w - 4, &tail, 4);
    } else if (w >= 2) {
        const auto head = static_cast<std::uint16_t>(field >> (8 * (8 - w)));
        const auto tail = static_cast<std::uint16_t>(field >> 48);
        std::memcpy(out, &head, 2);
        std::memcpy(out + w - 2, &tail, 2);
    } else {
        *out = static_cast<char>(field >> 56);
    }
}

// The field's eight characters in one word, byte i character i. With d
// decimals the decimals keep their bytes of the digit word, the point lands at
// byte 7 - d and the whole part moves down one byte for it. Below 10^d the byte
// before the point is a zero digit: the lead zero, where there is room.
struct PointMasks {
    std::uint64_t decimals;  // bytes 8 - d to 7
    std::uint64_t whole;     // bytes 0 to 6 - d
    std::uint64_t point;     // "." at byte 7 - d
};

constexpr auto make_point_masks() {
    struct {
        PointMasks of[fast_max_decimals + 1];
        constexpr const PointMasks& operator[](int d) const { return of[d]; }
    } table{};
    for (int d = 1; d <= fast_max_decimals; ++d)
        table.of[d] = {~std::uint64_t{0} << (8 * (8 - d)), (std::uint64_t{1} << (8 * (7 - d))) - 1,
                       std::uint64_t{'.'} << (8 * (7 - d))};
    return table;
}

constexpr auto point_masks = make_point_masks();

// For a number whose first character stands at byte `start`: the bytes it
// keeps, and the blank before it turned into a minus sign.
struct StartMasks {
    std::uint64_t number;
    std::uint64_t minus;  // ' ' ^ '-' at byte start - 1
};

constexpr auto make_start_masks() {
    struct {
        StartMasks of[8];
        constexpr const StartMasks& operator[](int start) const { return of[start]; }
    } table{};
    for (int start = 0; start < 8; ++start)
        table.of[start] = {~std::uint64_t{0} << (8 * start),
                           (std::uint64_t{' ' ^ '-'} << (8 * start)) >> 8};
    return table;
}

constexpr auto start_masks = make_start_masks();

// n units of 10^-d laid out as the placement rules say: no sign when n is 0,
// a "0" before "." when the whole part is empty and there is room, asterisks
// when the number does not fit. The whole field of at most eight characters is
// put together in one 64-bit word, byte i being character i, and stored from
// there: built in memory and read back, its pieces would stall the load.
void place_exact(std::uint32_t n, bool negative, int w, int d, char* out) noexcept {
    const std::uint64_t values = eight_digit_values(n);
    const int all_digits = decimal_digits(values);
    const int whole_digits = std::max(all_digits - d, 0);
    const int sign = static_cast<int>(negative) & static_cast<int>(n != 0);
    const int need = sign + whole_digits + d + 1;
    if (need > w) {
        fill(out, w, '*');
        return;
    }
    const int lead_zero = whole_digits == 0 && w > need ? 1 : 0;
    const std::uint64_t digits = values + 0x3030303030303030u;
    const PointMasks& at = point_masks[d];
    std::uint64_t field = (digits & at.decimals) | at.point | ((digits >> 8) & at.whole);
    const StartMasks& from = start_masks[7 - d - whole_digits - lead_zero];
    const std::uint64_t blanks = 0x2020202020202020u ^ (from.minus & (0 - static_cast<std::uint64_t>(sign)));
    field = blanks ^ ((field ^ blanks) & from.number);
    store_field_end(field, w, out);
}

// Every float by the literal steps: zero, Inf and NaN, and whatever the exact
// path leaves. Kept out of line so that the exact path does not pay for this
// one's registers and stack on every field.
[[gnu::noinline]] void format_by_steps(float v, int w, int d, char* out) noexcept {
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

}  // namespace

// Zero takes the exact path too (m = 0 rounds to n = 0, printed without a
// sign); Inf and NaN have no place in it and go on to the literal steps.
void format_fixed(float v, int w, int d, char* out) noexcept {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    std::uint32_t n;
    if (d >= 1 && d <= fast_max_decimals && w <= fast_max_width && exact_rounded(bits, d, n)) {
        place_exact(n, (bits >> 31) != 0, w, d, out);
        return;
    }
    format_by_steps(v, w, d, out);
}

}  // namespace orvika
