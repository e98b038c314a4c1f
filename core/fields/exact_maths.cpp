#include "core/fields/exact_maths.hpp"

#include <cmath>

namespace orvika::fields {
namespace {

// ln 2 in two parts: the high part's 32 bits times any exponent of a double
// (at most 11 bits) is exact.
constexpr double ln2_hi = 6.93147180369123816490e-01;
constexpr double ln2_lo = 1.90821492927058770002e-10;

}  // namespace

double exact_log(double x) noexcept {
    int e = 0;
    double m = std::frexp(x, &e);  // exact: x = m 2^e, m in [1/2, 1)
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 atanh(f), f = (m - 1) / (m + 1), |f| <= 0.1716: the series in
    // f^2 <= 0.0295 gains 1.5 digits a term; 13 terms reach 2^-60.
    const double f = (m - 1.0) / (m + 1.0);
    const double f2 = f * f;
    double series = 1.0 / 27.0;
    for (int k = 12; k >= 0; --k) series = series * f2 + 1.0 / (2.0 * k + 1.0);
    const double ln_m = 2.0 * f * series;
    const double de = static_cast<double>(e);
    return (de * ln2_hi + (ln_m + de * ln2_lo));
}

double exact_exp(double x) noexcept {
    if (x < -745.2) return 0.0;
    // x = k ln 2 + r, |r| <= ln 2 / 2, and e^r by its Taylor series to r^18
    // (the rest below 2^-70).
    const double k = std::nearbyint(x / 0.69314718055994530942);
    const double r = (x - k * ln2_hi) - k * ln2_lo;
    double sum = 1.0;
    for (int n = 18; n >= 1; --n) sum = 1.0 + sum * r / n;
    return std::ldexp(sum, static_cast<int>(k));
}

double exact_cos(double x) noexcept {
    // x = k pi/2 + r, |r| <= pi/4, pi/2 in three parts (exact products for
    // |k| < 2^20), then the Taylor series of sin or cos of r to r^22.
    constexpr double half_pi_1 = 1.57079632673412561417e+00;
    constexpr double half_pi_2 = 6.07710050630396597660e-11;
    constexpr double half_pi_3 = 2.02226624879595063154e-21;
    const double k = std::nearbyint(x / 1.57079632679489661923);
    const double r = ((x - k * half_pi_1) - k * half_pi_2) - k * half_pi_3;
    const double r2 = r * r;
    double c = 1.0, s = 1.0;
    for (int n = 22; n >= 2; n -= 2) c = 1.0 - c * r2 / (n * (n - 1));
    for (int n = 23; n >= 3; n -= 2) s = 1.0 - s * r2 / (n * (n - 1));
    s *= r;
    switch (static_cast<long long>(k) & 3) {
        case 0: return c;
        case 1: return -s;
        case 2: return -c;
        default: return s;
    }
}

}  // namespace orvika::fields
