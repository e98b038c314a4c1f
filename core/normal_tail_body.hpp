// The normal tail and a row of exceedances, written once for every path:
// included by normal_tail.cpp (one lane, double) and by the files of each
// instruction set (a GCC vector of doubles), after they define
//   ORVIKA_TAIL_TARGET   the function attribute of the instruction set (or nothing)
//   ORVIKA_TAIL_V        the value type, ORVIKA_TAIL_I the 64-bit integers of its lanes
//   ORVIKA_TAIL_LANES    lanes a value
//   ORVIKA_TAIL_ROW      the name of the row function they define
//   ORVIKA_TAIL_MANY     the name of their function of many tails.
// Every lane goes through the same IEEE operations in the same order as the
// one-lane form (no contraction, no reassociation: -ffp-contract=off, no
// fast-math), with selections where the one-lane form would branch, so each
// lane's bits are the one-lane form's.
//
// erfc(x) for x >= 0 is exp(-x^2) erfcx(x): x^2 split exactly into hi + lo
// (Dekker's product, no fused multiply-add), exp(-hi) by Cody and Waite's
// reduction and the Taylor series to r^13 (|r| <= ln 2 / 2, below 4e-18), and
// exp(-lo) as 1 - lo; erfcx by its Chebyshev series of 25 terms in t = (x - 4)
// / (x + 4) over [0, 26.5], fitted at 40 digits (truncation below 1e-18). For
// x >= 26.5, where erfc lies below 4e-307, it is 0; for x < 0 it is 2 -
// erfc(-x). The tests hold it within 1e-14 of the long double erfc (relative,
// for x below 26.5) and each vector path to the one-lane bits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using V = ORVIKA_TAIL_V;
using I = ORVIKA_TAIL_I;

// Chebyshev coefficients of erfcx in u = alpha t + beta, t = (x - 4) / (x + 4).
constexpr double erfcx_coefficients[] = {
    0x1.4f63433e8b6b8p-2,  -0x1.b90a4b562f5e5p-2, 0x1.561a9c04139b1p-3,  -0x1.c201595fdea47p-5,
    0x1.f70894be1910ap-7,  -0x1.da38b76a53696p-9, 0x1.7158d85881d2dp-11, -0x1.c65d5c4038e55p-14,
    0x1.89dc8af9ac573p-17, -0x1.1b101d1f66447p-21, -0x1.7929604272ac6p-24, 0x1.48b1a021e7fc5p-26,
    -0x1.882dabc104b3bp-31, -0x1.1f3e99a168d2cp-32, 0x1.35057ade31fb9p-35, 0x1.5f98958185582p-39,
    -0x1.e4b7ec3135ec8p-41, -0x1.611cfca1a0fd3p-47, 0x1.5b4113a316754p-46, -0x1.952b0184a427bp-52,
    -0x1.01982d7553e33p-51, 0x1.fd82a1c8a4b31p-57, 0x1.9b96148f6484ap-57,  -0x1.67b7aaf2e82fep-62,
    -0x1.6b41ffed0954fp-62,
};
constexpr double erfcx_centre = 4.0;
constexpr double erfcx_alpha = 0x1.26a439f656f18p+0;
constexpr double erfcx_beta = 0x1.3521cfb2b78c1p-3;
constexpr double erfc_zero_from = 26.5;

// 1 / k! for k = 13 down to 2.
constexpr double exp_taylor[] = {
    0x1.6124613a86d09p-33, 0x1.1eed8eff8d898p-29, 0x1.ae64567f544e4p-26, 0x1.27e4fb7789f5cp-22,
    0x1.71de3a556c734p-19, 0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-13, 0x1.6c16c16c16c17p-10,
    0x1.1111111111111p-7,  0x1.5555555555555p-5,  0x1.5555555555555p-3,  0x1.0000000000000p-1,
};
constexpr double ln2_high = 0x1.62e42fee00000p-1;  // 32 bits: k ln2_high is exact for |k| < 2^21
constexpr double ln2_low = 0x1.a39ef35793c76p-33;
constexpr double inverse_ln2 = 0x1.71547652b82fep+0;
constexpr double round_shift = 0x1.8p52;  // adding it rounds to an integer, kept in the low bits
constexpr double dekker_split = 134217729.0;  // 2^27 + 1
constexpr double inverse_sqrt2 = 0x1.6a09e667f3bcdp-1;  // 1 / sqrt(2) rounded

ORVIKA_TAIL_TARGET inline I bits_of(V v) noexcept {
    I i;
    std::memcpy(&i, &v, sizeof i);
    return i;
}

ORVIKA_TAIL_TARGET inline V value_of(I i) noexcept {
    V v;
    std::memcpy(&v, &i, sizeof v);
    return v;
}

template <class Mask>
ORVIKA_TAIL_TARGET inline V pick(Mask m, V yes, V no) noexcept {
#if ORVIKA_TAIL_LANES == 1
    return m ? yes : no;
#else
    const I mask = (I)m;
    return value_of((bits_of(yes) & mask) | (bits_of(no) & ~mask));
#endif
}

ORVIKA_TAIL_TARGET inline V splat(double x) noexcept {
#if ORVIKA_TAIL_LANES == 1
    return x;
#else
    V v;
    for (int k = 0; k < ORVIKA_TAIL_LANES; ++k) v[k] = x;
    return v;
#endif
}

// The steps below work on G values at once, each value through its own
// operations: G independent chains that the CPU overlaps, where one chain
// would wait on each step's latency. Each value's operations are those of
// G = 1.
#define ORVIKA_EACH _Pragma("GCC unroll 4") for (int g = 0; g < G; ++g)

// exp(-a^2) for 0 <= a < 26.5, where it is a normal number.
template <int G>
ORVIKA_TAIL_TARGET inline void exp_minus_square(const V* a, V* out) noexcept {
    V lo[G], k[G], r[G], p[G], shifted[G];
    ORVIKA_EACH {
        const V t = a[g] * dekker_split;
        const V a_high = t - (t - a[g]);
        const V a_low = a[g] - a_high;
        const V hi = a[g] * a[g];
        lo[g] = ((a_high * a_high - hi) + a_high * a_low + a_high * a_low) + a_low * a_low;
        const V z = -hi;
        shifted[g] = z * inverse_ln2 + round_shift;
        k[g] = shifted[g] - round_shift;
        r[g] = (z - k[g] * ln2_high) - k[g] * ln2_low;
        p[g] = splat(exp_taylor[0]);
    }
    for (std::size_t i = 1; i < sizeof exp_taylor / sizeof exp_taylor[0]; ++i) {
        ORVIKA_EACH p[g] = p[g] * r[g] + exp_taylor[i];
    }
    ORVIKA_EACH {
        p[g] = (p[g] * r[g] + 1.0) * r[g] + 1.0;
        const I exponent = (bits_of(shifted[g]) - bits_of(splat(round_shift)) + 1023) << 52;
        out[g] = (p[g] * (1.0 - lo[g])) * value_of(exponent);
    }
}

template <int G>
ORVIKA_TAIL_TARGET inline void erfcx(const V* a, V* out) noexcept {
    V u[G], two_u[G], b1[G], b2[G];
    ORVIKA_EACH {
        const V t = (a[g] - erfcx_centre) / (a[g] + erfcx_centre);
        u[g] = t * erfcx_alpha + erfcx_beta;
        two_u[g] = u[g] + u[g];
        b1[g] = splat(0.0);
        b2[g] = splat(0.0);
    }
    constexpr std::size_t n = sizeof erfcx_coefficients / sizeof erfcx_coefficients[0];
    for (std::size_t k = n - 1; k >= 1; --k) {
        ORVIKA_EACH {
            const V b = (two_u[g] * b1[g] - b2[g]) + erfcx_coefficients[k];
            b2[g] = b1[g];
            b1[g] = b;
        }
    }
    ORVIKA_EACH out[g] = (u[g] * b1[g] - b2[g]) + erfcx_coefficients[0];
}

// Q(e) = erfc(e x (1 / sqrt 2)) / 2: a product, where a quotient would take
// several times as long on a vector.
template <int G>
ORVIKA_TAIL_TARGET inline void tails(const V* e, V* q) noexcept {
    V x[G], inside[G], square[G], scaled[G];
    ORVIKA_EACH {
        x[g] = e[g] * inverse_sqrt2;
        const V a = value_of(bits_of(x[g]) & std::int64_t{0x7fffffffffffffff});
        inside[g] = pick(a >= splat(erfc_zero_from), splat(0.0), a);
    }
    exp_minus_square<G>(inside, square);
    erfcx<G>(inside, scaled);
    ORVIKA_EACH {
        const V a = value_of(bits_of(x[g]) & std::int64_t{0x7fffffffffffffff});
        const V y = pick(a >= splat(erfc_zero_from), splat(0.0), square[g] * scaled[g]);
        q[g] = pick(x[g] < splat(0.0), 2.0 - y, y) * 0.5;
    }
}

ORVIKA_TAIL_TARGET inline V tail(V e) noexcept {
    V q;
    tails<1>(&e, &q);
    return q;
}

// P(Y > y) at eps = e for the normal truncated at +-n (tail = Q(n), mass = 1
// - 2 Q(n)). Untruncated (n infinite) it is Q(e) itself, which the truncated
// form's operations would give too (the infinite bounds never hold where Q is
// not already 1 or 0, and (q - 0) / 1 is q), at the cost of a division.
template <int G>
ORVIKA_TAIL_TARGET inline void exceedances(const V* e, double n, double cut_tail, double mass, V* out) noexcept {
    V q[G];
    tails<G>(e, q);
    if (n == INFINITY) {
        ORVIKA_EACH out[g] = q[g];
        return;
    }
    ORVIKA_EACH {
        const V p = (q[g] - cut_tail) / mass;
        const V kept = pick(p < splat(0.0), splat(0.0), p);
        out[g] = pick(e[g] <= splat(-n), splat(1.0), pick(e[g] >= splat(n), splat(0.0), kept));
    }
}

ORVIKA_TAIL_TARGET inline V exceedance(V e, double n, double cut_tail, double mass) noexcept {
    V p;
    exceedances<1>(&e, n, cut_tail, mass, &p);
    return p;
}

// eps past which every level has P = 0: the row may stop there, adding zeros
// leaving the sums as they are.
ORVIKA_TAIL_TARGET inline auto beyond(V e, double n) noexcept {
#if ORVIKA_TAIL_LANES == 1
    return e * inverse_sqrt2 >= erfc_zero_from || e >= n;
#else
    return (I)(e * inverse_sqrt2 >= splat(erfc_zero_from)) | (I)(e >= splat(n));
#endif
}

#if ORVIKA_TAIL_LANES > 1
// G vectors of levels from j on: their sums, and whether every lane is past
// every exceedance. (Here, not beside the row, where each instruction set's
// file would define the same name and the linker keep one of them.)
template <int G>
ORVIKA_TAIL_TARGET inline bool add_vectors(const orvika::hazard_detail::ExceedanceRow& row, std::size_t j,
                                           double* acc) noexcept {
    V e[G], p[G];
    ORVIKA_EACH {
        V ln_y;
        std::memcpy(&ln_y, row.ln_levels + j + g * ORVIKA_TAIL_LANES, sizeof ln_y);
        e[g] = (ln_y - row.ln_median) / row.sigma;
    }
    exceedances<G>(e, row.cut.n, row.cut.tail, row.cut.mass, p);
    bool all = true;
    ORVIKA_EACH {
        V sum;
        std::memcpy(&sum, acc + j + g * ORVIKA_TAIL_LANES, sizeof sum);
        sum = sum + row.rate * p[g];
        std::memcpy(acc + j + g * ORVIKA_TAIL_LANES, &sum, sizeof sum);
        const I past = beyond(e[g], row.cut.n);
        for (int k = 0; k < ORVIKA_TAIL_LANES; ++k) all = all && past[k] != 0;
    }
    return all;
}
#endif

}  // namespace

namespace orvika::hazard_detail {

// acc[j] += rate x P(eps_j), eps_j = (ln_levels[j] - ln_median) / sigma, for
// j in order; where the levels never fall (may_stop), up to the first whole
// vector of lanes past every exceedance.
ORVIKA_TAIL_TARGET void ORVIKA_TAIL_ROW(const ExceedanceRow& row, double* acc) noexcept {
    std::size_t j = 0;
#if ORVIKA_TAIL_LANES > 1
    constexpr std::size_t group = 4 * ORVIKA_TAIL_LANES;
    for (; j + group <= row.levels; j += group)
        if (add_vectors<4>(row, j, acc) && row.may_stop) return;
    for (; j + ORVIKA_TAIL_LANES <= row.levels; j += ORVIKA_TAIL_LANES)
        if (add_vectors<1>(row, j, acc) && row.may_stop) return;
#endif
    for (; j < row.levels; ++j) {
        const double e = (row.ln_levels[j] - row.ln_median) / row.sigma;
        if (row.may_stop && normal_beyond(e, row.cut)) return;
        acc[j] += row.rate * normal_exceedance(e, row.cut);
    }
}

ORVIKA_TAIL_TARGET void ORVIKA_TAIL_MANY(const double* e, double* q, std::size_t n) noexcept {
    std::size_t i = 0;
#if ORVIKA_TAIL_LANES > 1
    for (; i + ORVIKA_TAIL_LANES <= n; i += ORVIKA_TAIL_LANES) {
        V x;
        std::memcpy(&x, e + i, sizeof x);
        V y;
        tails<1>(&x, &y);
        std::memcpy(q + i, &y, sizeof y);
    }
#endif
    for (; i < n; ++i) q[i] = normal_tail(e[i]);
}

}  // namespace orvika::hazard_detail
