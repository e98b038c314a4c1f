/*
 * Converts 64-bit words to normal deviates in groups of eight where the CPU reports AVX-512F, and
 * passes the leftover words, or all of them elsewhere, to the scalar routine. Within a group the
 * scalar branches become lane masks: the candidate results are computed for all eight lanes and
 * select keeps the right one. The top 53 bits of a word give a probability in the lower half, a
 * ratio of polynomials gives its quantile, and lanes that came from the upper half change sign
 * last.
 */
#include "core/fields/normal_batch.hpp"

#include <cstring>

#if ORVIKA_FIELD_KERNELS
#include <immintrin.h>
#endif

#include "core/as241_coefficients.hpp"

namespace orvika::fields {

#if ORVIKA_FIELD_KERNELS
namespace {

// Only the functions marked with this may use AVX-512F instructions, so they must be reached only
// after the CPU check in normals_from_words.
#define ORVIKA_NORMAL_TARGET [[gnu::target("avx512f")]]
using VD = double __attribute__((vector_size(64)));
using VI = long long __attribute__((vector_size(64)));
using VU = unsigned long long __attribute__((vector_size(64)));

ORVIKA_NORMAL_TARGET inline VD as_double(VU bits) {
    VD d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

ORVIKA_NORMAL_TARGET inline VU as_bits(VD d) {
    VU bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// Each mask lane must be all ones or all zeros, as a vector comparison yields; the choice is
// bitwise, so the chosen value passes through unrounded.
ORVIKA_NORMAL_TARGET inline VD select(VI mask, VD yes, VD no) {
    const VU m = (VU)mask;
    return as_double((as_bits(yes) & m) | (as_bits(no) & ~m));
}

ORVIKA_NORMAL_TARGET inline VD polynomial(const double (&c)[8], VD x) {
    VD sum = VD{} + c[7];
    for (int i = 6; i >= 0; --i) sum = sum * x + c[i];
    return sum;
}

// The integers below 2^52 as doubles, from their bits: 2^52 + k exactly.
ORVIKA_NORMAL_TARGET inline VD small_integer(VU k) {
    // The exponent field 0x433 is 1023 + 52. k must stay below 2^52, or its bits would run into
    // that field.
    constexpr unsigned long long two52 = 0x4330000000000000ull;
    return as_double(k | two52) - 0x1p52;
}

// exact_log (exact_maths.cpp) lane by lane, for p normal and positive.
ORVIKA_NORMAL_TARGET inline VD log_of(VD p) {
    const VU bits = as_bits(p);
    const VU exponent = (bits >> 52) & 0x7ffull;
    VD m = as_double((bits & 0x800fffffffffffffull) | (1022ull << 52));  // frexp's [1/2, 1)
    // e = exponent - 1022 as a double: exponent < 2^52, so both are exact.
    VD e = small_integer(exponent) - 1022.0;
    // Brings m into [sqrt(1/2), sqrt(2)), which keeps f small for the series. For p = 0.3 the bits
    // give m = 0.6, e = -1; this makes them 1.2 and -2, and 1.2 / 4 is still 0.3.
    const VI small = m < 0.70710678118654752440;
    m = select(small, m * 2.0, m);
    e = select(small, e - 1.0, e);
    const VD f = (m - 1.0) / (m + 1.0);
    const VD f2 = f * f;
    VD series = VD{} + 1.0 / 27.0;
    for (int k = 12; k >= 0; --k) series = series * f2 + 1.0 / (2.0 * k + 1.0);
    const VD ln_m = 2.0 * f * series;
    constexpr double ln2_hi = 6.93147180369123816490e-01;
    constexpr double ln2_lo = 1.90821492927058770002e-10;
    return (e * ln2_hi + (ln_m + e * ln2_lo));
}

ORVIKA_NORMAL_TARGET void eight(const std::uint64_t* words, double below, double* out) {
    using namespace as241;
    VU k;
    std::memcpy(&k, words, sizeof k);
    k = k >> 11;
    constexpr unsigned long long half = 1ull << 52, last = (1ull << 53) - 1;
    const VI upper = (VI)(k >= half);
    // Mirrors upper lanes: k = 2^53 - 1 becomes 0 and k = 2^52 becomes 2^52 - 1, so every lane
    // meets small_integer's limit.
    k = (k & ~(VU)upper) | ((last - k) & (VU)upper);
    VD p = (small_integer(k) + 0.5) * 0x1p-53;
    // Squeezes (0, 1/2) into (below, 1/2) with 1/2 fixed: below = 0.1 takes p = 0.25 to 0.3.
    if (below > 0.0) p = below + p * (1.0 - 2.0 * below);
    const VD q = p - 0.5;
    const VD r_central = 0.180625 - q * q;
    const VD central = q * polynomial(central_num, r_central) / polynomial(central_den, r_central);
    // p never exceeds 1/2, so q is never positive and one bound is enough.
    const VI in_centre = q >= -0.425;
    VD z = central;
    long long all = -1;
    for (int i = 0; i < 8; ++i) all &= in_centre[i];
    // The tails only where a lane lies in one (3 groups of 4 have none).
    if (!all) {
        const VD minus_log = -log_of(p);
        const VD r = (VD)_mm512_mask_sqrt_pd((__m512d)minus_log, 0xff, (__m512d)minus_log);
        const VD r_near = r - 1.6, r_far = r - 5.0;
        const VD near = -(polynomial(near_num, r_near) / polynomial(near_den, r_near));
        const VD far = -(polynomial(far_num, r_far) / polynomial(far_den, r_far));
        z = select(in_centre, central, select(r <= 5.0, near, far));
    }
    z = select(upper, -z, z);
    std::memcpy(out, &z, sizeof z);
}

}  // namespace
#endif

void normals_from_words(const std::uint64_t* words, std::size_t n, double below, double* out) noexcept {
    std::size_t i = 0;
#if ORVIKA_FIELD_KERNELS
    if (__builtin_cpu_supports("avx512f"))
        for (; i + 8 <= n; i += 8) eight(words + i, below, out + i);
#endif
    // With n = 20 the vector loop does 16 words and 4 remain here; without AVX-512F i is still 0.
    normals_from_words_scalar(words + i, n - i, below, out + i);
}

}  // namespace orvika::fields
