#pragma once
// The normal tail the hazard sums are made of, and rows of exceedances on
// the vector paths this CPU runs.
//
// Contract: normal_tail(e) is Q(e) = erfc(e x (1 / sqrt 2)) / 2 by this library's
// own erfc (normal_tail_body.hpp), within 1e-14 of the exact erfc relative
// (4.5e-15 seen) where Q(e) > 1e-300, and 0 where x >= 26.5 (Q below 2e-307),
// x being the product e x (1 / sqrt 2) in double; the same function on every
// path, bit for bit: one lane or a vector's. Pure functions, no state.

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace orvika::hazard_detail {

// The normal truncated at +-n: n = infinity (tail 0, mass 1) for none.
struct TailCut {
    double n = INFINITY;
    double tail = 0.0;  // Q(n)
    double mass = 1.0;  // 1 - 2 Q(n)
};

double normal_tail(double e) noexcept;

// P(Y > y) at eps = e: 1 for e <= -n, 0 for e >= n, else (Q(e) - Q(n)) / (1 -
// 2 Q(n)) (0 where rounding would make it negative); untruncated Q(e).
double normal_exceedance(double e, const TailCut& cut) noexcept;

// Whether P is 0 from e on (e >= n, or Q(e) = 0).
bool normal_beyond(double e, const TailCut& cut) noexcept;

// Phi(b) - Phi(a) for a <= b, from the tail on the side where it keeps its digits.
double normal_between(double a, double b) noexcept;

TailCut tail_cut(double n) noexcept;

struct ExceedanceRow {
    const double* ln_levels = nullptr;
    std::size_t levels = 0;
    double ln_median = 0.0;
    double sigma = 0.0;
    double rate = 0.0;
    TailCut cut;
    bool may_stop = false;  // ln_levels never fall
};

enum class TailPath : std::uint8_t { scalar, avx2, avx512 };

bool tail_path_available(TailPath path) noexcept;
TailPath fastest_tail_path() noexcept;

// acc[j] += rate x P((ln_levels[j] - ln_median) / sigma) for each level, on
// `path` (which must be available); the same bits on every path.
void add_exceedance_row(TailPath path, const ExceedanceRow& row, double* acc) noexcept;

// q[i] = normal_tail(e[i]) on `path`, for the tests.
void normal_tails_on(TailPath path, const double* e, double* q, std::size_t n) noexcept;

}  // namespace orvika::hazard_detail
