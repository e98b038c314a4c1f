#pragma once
// The normal tail the hazard sums are made of, and the exceedance of one
// level for a given truncation.
//
// upper_tail(e) is standard_normal_upper_tail(e) (<orvika/motion_stats.hpp>),
// erfc(e / sqrt 2) / 2, bit for bit: where |e / sqrt 2| puts erfc out of
// reach of its own digits the value is written down instead of computed. For
// x >= 28 erfc(x) lies below half the least subnormal (about 6e-343), so any
// faithful erfc gives 0; for x <= -6 it lies within 2.2e-17 of 2, less than
// half an ulp of 2 below it, so erfc gives 2. The hazard tests hold both
// against the library's erfc.

#include <cmath>

namespace orvika::hazard_detail {

inline constexpr double erfc_zero_from = 28.0;
inline constexpr double erfc_two_below = -6.0;

inline double upper_tail(double e) noexcept {
    const double x = e / std::sqrt(2.0);
    if (x >= erfc_zero_from) return 0.0;
    if (x <= erfc_two_below) return 1.0;
    return 0.5 * std::erfc(x);
}

// Phi(b) - Phi(a) for a <= b, from the tail on the side where it keeps its
// digits.
inline double normal_between(double a, double b) noexcept {
    if (a >= 0.0) return upper_tail(a) - upper_tail(b);
    if (b <= 0.0) return upper_tail(-b) - upper_tail(-a);
    return (1.0 - upper_tail(b)) - upper_tail(-a);
}

// The normal truncated at +-n: n = infinity for none, 0 for no scatter.
struct Truncation {
    double n = INFINITY;
    double tail = 0.0;  // Q(n)
    double mass = 1.0;  // 1 - 2 Q(n)
    bool step = false;  // n = 0
};

inline Truncation truncation_at(double n) noexcept {
    Truncation t;
    t.n = n;
    t.step = n == 0.0;
    if (!t.step && std::isfinite(n)) {
        t.tail = upper_tail(n);
        t.mass = 1.0 - 2.0 * t.tail;
    }
    return t;
}

// P(Y > y) at eps = eps(y). Untruncated the tail itself; truncated 1 below
// -n, 0 from n, and the renormalised tail between.
inline double exceedance_at(double eps, const Truncation& t) noexcept {
    if (std::isinf(t.n)) return upper_tail(eps);
    if (eps <= -t.n) return 1.0;
    if (eps >= t.n) return 0.0;
    return (upper_tail(eps) - t.tail) / t.mass;
}

// Whether every level from eps on has P = 0: the sums may stop there, adding
// zeros leaving them as they are.
inline bool beyond_exceedance(double eps, const Truncation& t) noexcept {
    if (std::isinf(t.n)) return eps / std::sqrt(2.0) >= erfc_zero_from;
    return eps >= t.n;
}

}  // namespace orvika::hazard_detail
