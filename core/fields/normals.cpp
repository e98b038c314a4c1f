// The fields' random numbers: Philox4x64-10 and the one transform of its
// words into standard normals.

#include <orvika/fields.hpp>

// Random123 stops at an architecture it was not tested on, by name; the
// page's WebAssembly passes as one it names that has nothing of its own in
// the library, and takes clang's 128-bit integers as x86-64 does.
// tests/fields checks the words against Random123's and numpy's.
#if defined(__wasm__) && !defined(__riscv)
#define __riscv 1
#define R123_USE_GNU_UINT128 1
#define ORVIKA_UNDEFINE_RISCV
#endif
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#include <Random123/philox.h>
#pragma GCC diagnostic pop
#ifdef ORVIKA_UNDEFINE_RISCV
#undef __riscv
#endif

#include <cmath>
#include <limits>

#include "core/as241_coefficients.hpp"
#include "core/fields/draws.hpp"
#include "core/fields/exact_maths.hpp"
#include "core/fields/normal_batch.hpp"

namespace orvika {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using namespace as241;

constexpr double two_pow_minus_53 = 0x1p-53;
constexpr std::uint64_t half_of_uniforms = std::uint64_t{1} << 52;
constexpr std::uint64_t last_uniform = (std::uint64_t{1} << 53) - 1;

// The density at x, from the core's exponential, with x^2 in two parts
// (the high one exact), so that its rounding does not grow with x^2.
double density(double x) noexcept {
    const double split = x * 134217729.0;  // 2^27 + 1
    const double high = split - (split - x), low = x - high;
    const double square = high * high, rest = (2.0 * high + low) * low;
    return fields::exact_exp(-0.5 * square) * fields::exact_exp(-0.5 * rest) * 0.39894228040143267794;
}

// Q(x) for x >= 0.
double upper_tail_right(double x) noexcept {
    if (x < 1.5) {
        // Phi(x) - 1/2 = phi(x) sum x^(2k+1) / (1 3 5 ... (2k+1)), every term
        // positive; Q >= 0.067 here, so the difference keeps 15 digits.
        double term = x, sum = x;
        for (int k = 1; k < 200 && term > sum * 1e-18; ++k) {
            term = term * (x * x) / (2.0 * k + 1.0);
            sum += term;
        }
        return 0.5 - density(x) * sum;
    }
    // Laplace's continued fraction Q = phi / (x + 1/(x + 2/(x + 3/(x + ...)))),
    // from its 400th level down: converged to 2^-60 for x >= 1.5.
    double tail = x;
    for (int k = 400; k >= 1; --k) tail = x + k / tail;
    return density(x) / tail;
}

}  // namespace

PhiloxCounter philox4x64_10(const PhiloxCounter& counter, const PhiloxKey& key) noexcept {
    r123::Philox4x64 generator;
    r123::Philox4x64::ctr_type c = {{counter[0], counter[1], counter[2], counter[3]}};
    r123::Philox4x64::key_type k = {{key[0], key[1]}};
    const auto out = generator(c, k);
    return {out[0], out[1], out[2], out[3]};
}

double lower_normal_quantile(double p) noexcept {
    if (!(p > 0.0 && p <= 0.5)) return nan;
    const double q = p - 0.5;
    if (q >= -0.425) {
        const double r = 0.180625 - q * q;
        return q * polynomial(central_num, r) / polynomial(central_den, r);
    }
    double r = std::sqrt(-fields::exact_log(p));
    if (r <= 5.0) {
        r -= 1.6;
        return -(polynomial(near_num, r) / polynomial(near_den, r));
    }
    r -= 5.0;
    return -(polynomial(far_num, r) / polynomial(far_den, r));
}

double standard_normal_upper_tail_exact(double x) noexcept {
    if (std::isnan(x)) return nan;
    if (x >= 0.0) return x > 40.0 ? 0.0 : upper_tail_right(x);
    return x < -40.0 ? 1.0 : 1.0 - upper_tail_right(-x);
}

namespace fields {

double normal_from_bits(std::uint64_t word, double below) noexcept {
    // (k + 1/2) 2^-53 is exact only below 1/2 (k < 2^52): the upper half is
    // the mirror image of the lower, 1 - u = (2^53 - 1 - k + 1/2) 2^-53.
    std::uint64_t k = word >> 11;
    const bool upper = k >= half_of_uniforms;
    if (upper) k = last_uniform - k;
    double p = (static_cast<double>(k) + 0.5) * two_pow_minus_53;
    if (below > 0.0) p = below + p * (1.0 - 2.0 * below);
    const double z = lower_normal_quantile(p);
    return upper ? -z : z;
}

double truncation_tail(double truncation) noexcept {
    return truncation > 0.0 ? standard_normal_upper_tail_exact(truncation) : 0.0;
}

}  // namespace fields

double standard_normal_from_bits(std::uint64_t word, double truncation) noexcept {
    return fields::normal_from_bits(word, fields::truncation_tail(truncation));
}

}  // namespace orvika

namespace orvika::fields {

void fill_normals(std::uint64_t seed, Stream stream, std::uint64_t basis, std::uint64_t realization,
                  std::size_t first, std::size_t count, double below, double* out) noexcept {
    const PhiloxKey key{seed, 0};
    std::size_t point = first;
    const std::size_t end = first + count;
    std::uint64_t batch[256];
    std::size_t filled = 0;
    while (point < end) {
        const PhiloxCounter words =
            philox4x64_10({point / 4, basis, realization, static_cast<std::uint64_t>(stream)}, key);
        for (std::size_t w = point % 4; w < 4 && point < end; ++w, ++point) batch[filled++] = words[w];
        if (filled + 4 > sizeof batch / sizeof batch[0] || point == end) {
            normals_from_words(batch, filled, below, out);
            out += filled;
            filled = 0;
        }
    }
}

}  // namespace orvika::fields

namespace orvika::fields {

void normals_from_words_scalar(const std::uint64_t* words, std::size_t n, double below, double* out) noexcept {
    for (std::size_t i = 0; i < n; ++i) out[i] = normal_from_bits(words[i], below);
}

}  // namespace orvika::fields
