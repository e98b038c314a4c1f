// The normal tail on one lane, and the choice of the vector path.

#include "core/normal_tail.hpp"

#include <cstdint>

#define ORVIKA_TAIL_TARGET
// With one lane the body's vector loops drop out, leaving the two scalar functions named below and
// the one-lane tail, exceedance and beyond that the wrappers here call.
#define ORVIKA_TAIL_V double
#define ORVIKA_TAIL_I std::int64_t
#define ORVIKA_TAIL_LANES 1
#define ORVIKA_TAIL_ROW add_exceedance_row_scalar
#define ORVIKA_TAIL_MANY normal_tails_scalar
#include "core/normal_tail_body.hpp"

namespace orvika::hazard_detail {

#if ORVIKA_TAIL_KERNELS
void add_exceedance_row_avx2(const ExceedanceRow& row, double* acc) noexcept;
void add_exceedance_row_avx512(const ExceedanceRow& row, double* acc) noexcept;
void normal_tails_avx2(const double* e, double* q, std::size_t n) noexcept;
void normal_tails_avx512(const double* e, double* q, std::size_t n) noexcept;
#endif

// The vector rows also call this for the elements left over after their last whole vector, so it
// must keep the same bits as a lane.
double normal_tail(double e) noexcept { return tail(e); }

double normal_exceedance(double e, const TailCut& cut) noexcept {
    return exceedance(e, cut.n, cut.tail, cut.mass);
}

bool normal_beyond(double e, const TailCut& cut) noexcept { return beyond(e, cut.n); }

// For a and b both far above 0, each Phi is close to 1 and their difference would lose its digits;
// the small upper tails keep them. When the interval spans 0, both outer tails are taken from 1: a
// = -1, b = 2 gives 1 - 0.0228 - 0.1587, about 0.8186.
double normal_between(double a, double b) noexcept {
    if (a >= 0.0) return normal_tail(a) - normal_tail(b);
    if (b <= 0.0) return normal_tail(-b) - normal_tail(-a);
    return (1.0 - normal_tail(b)) - normal_tail(-a);
}

// An infinite n keeps the default tail 0 and mass 1; n = 2 gives about 0.0228 and 0.9545.
TailCut tail_cut(double n) noexcept {
    TailCut cut;
    cut.n = n;
    if (std::isfinite(n)) {
        cut.tail = normal_tail(n);
        cut.mass = 1.0 - 2.0 * cut.tail;
    }
    return cut;
}

bool tail_path_available(TailPath path) noexcept {
    switch (path) {
        case TailPath::scalar: return true;
#if ORVIKA_TAIL_KERNELS
        case TailPath::avx2: return __builtin_cpu_supports("avx2");
        case TailPath::avx512: return __builtin_cpu_supports("avx512f");
#else
        case TailPath::avx2:
        case TailPath::avx512: return false;
#endif
    }
    return false;
}

// Tries the widest vectors first; scalar needs no check.
TailPath fastest_tail_path() noexcept {
    if (tail_path_available(TailPath::avx512)) return TailPath::avx512;
    if (tail_path_available(TailPath::avx2)) return TailPath::avx2;
    return TailPath::scalar;
}

// The path is not checked against the CPU here, so it should come from fastest_tail_path or have
// passed tail_path_available. In a build without the kernels every path runs the scalar row.
void add_exceedance_row(TailPath path, const ExceedanceRow& row, double* acc) noexcept {
#if ORVIKA_TAIL_KERNELS
    if (path == TailPath::avx512) return add_exceedance_row_avx512(row, acc);
    if (path == TailPath::avx2) return add_exceedance_row_avx2(row, acc);
#endif
    (void)path;
    add_exceedance_row_scalar(row, acc);
}

void normal_tails_on(TailPath path, const double* e, double* q, std::size_t n) noexcept {
#if ORVIKA_TAIL_KERNELS
    if (path == TailPath::avx512) return normal_tails_avx512(e, q, n);
    if (path == TailPath::avx2) return normal_tails_avx2(e, q, n);
#endif
    (void)path;
    normal_tails_scalar(e, q, n);
}

}  // namespace orvika::hazard_detail
