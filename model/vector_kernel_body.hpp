// The vector lane of the model's body (model/model_body.hpp) and the loop
// over a row's lanes, included once by each instruction set's file after it
// has defined:
//   ORVIKA_VECTOR_TARGET   the target attribute of every function here
//   ORVIKA_LANES           doubles per vector
//   ORVIKA_VEC_EXP/LN/COS/COSH/TANH(x)   the vector maths function for that
//                          width (libmvec's; the AVX-512 logarithm SLEEF's
//                          where the build has it)
//   ORVIKA_VEC_SQRT(x)     the hardware square root (correctly rounded, as
//                          the scalar one: no check needed)
//   ORVIKA_ANY(mask)       whether any lane of a double-width mask is set
//   ORVIKA_VEC_WIDEN, _NARROW, _WIDE_MASK   float to double, double to float
//                          (the current rounding, to nearest), a float-width
//                          mask to a double-width one: the single
//                          instructions, which the compiler's generic
//                          conversions split in halves
// Everything is in an unnamed namespace, so each file's copy is its own and
// no function built for one instruction set can stand in for another's.
//
// The steps are the scalar lane's, the same body; each maths result is
// rounded through `rounded`, which marks the lanes whose rounding the check
// cannot vouch for. Bounds: for every such rounding the value rounded is the
// maths result itself, so its condition number with respect to that result
// is 1: the scalar and vector results differ by at most 2^-49 |y| (8 ulps),
// and a lane passes only where all of [y (1 - 2^-38), y (1 + 2^-38)] rounds
// to one float (computing y (1 +- margin) in double moves the ends by 2^-53
// |y|, well inside), so the scalar result rounds to the same float with 2^11
// to spare. The one exception, the hanging-wall tanh, has its own bound at
// check_sum.

#include <cstdint>
#include <cstring>

namespace {

using namespace orvika;
using namespace orvika::model_constant;

constexpr int N = ORVIKA_LANES;
using D = double __attribute__((vector_size(8 * N)));
using F = float __attribute__((vector_size(4 * N)));
using L = decltype(D{} < D{});  // a lane's mask, all bits set or none
using I = decltype(F{} < F{});

ORVIKA_VECTOR_TARGET inline D splat(double x) noexcept {
    D v;
    for (int j = 0; j < N; ++j) v[j] = x;
    return v;
}
ORVIKA_VECTOR_TARGET inline D widen(F f) noexcept { return (D)ORVIKA_VEC_WIDEN(f); }
// Round to nearest, ties to even, as fl(): the same instruction per lane.
ORVIKA_VECTOR_TARGET inline F narrow(D d) noexcept { return (F)ORVIKA_VEC_NARROW(d); }
ORVIKA_VECTOR_TARGET inline L wide_mask(I m) noexcept { return (L)ORVIKA_VEC_WIDE_MASK(m); }
ORVIKA_VECTOR_TARGET inline D load(const float* p) noexcept {
    F f;
    std::memcpy(&f, p, sizeof f);
    return widen(f);
}
ORVIKA_VECTOR_TARGET inline void store(float* p, F f) noexcept { std::memcpy(p, &f, sizeof f); }
ORVIKA_VECTOR_TARGET inline D magnitude(D x) noexcept { return x < 0.0 ? -x : x; }
// The scalar clamps, comparison for comparison (a NaN goes the same way).
ORVIKA_VECTOR_TARGET inline D at_least(D x, double c) noexcept { return x > c ? x : splat(c); }
ORVIKA_VECTOR_TARGET inline D at_most(D x, double c) noexcept { return x > c ? splat(c) : x; }

// The lanes the block may not keep, and how the roundings are checked.
struct Verdict {
    D below, above;  // 1 - margin, 1 + margin
    L scalar;        // lanes for the scalar path
    const VectorChecks* checks;
};

// Where a test has planted a fault, that maths result is scaled.
ORVIKA_VECTOR_TARGET inline D planted(D y, MathsSite site, const Verdict& v) noexcept {
    if (v.checks->planted_site == site) [[unlikely]] return y * v.checks->planted_scale;
    return y;
}

// The vector lane of the model's body (model/model_body.hpp).
struct VectorLane {
    using D = ::D;
    using F = ::F;
    using Mask = L;

    Verdict& v;

    ORVIKA_VECTOR_TARGET static L every() noexcept { return D{} == D{}; }
    ORVIKA_VECTOR_TARGET static D splat(double x) noexcept { return ::splat(x); }
    ORVIKA_VECTOR_TARGET static D widen(F f) noexcept { return ::widen(f); }
    ORVIKA_VECTOR_TARGET static F narrow(D d) noexcept { return ::narrow(d); }
    ORVIKA_VECTOR_TARGET static L negate(L m) noexcept { return ~m; }
    ORVIKA_VECTOR_TARGET static bool any(L m) noexcept { return ORVIKA_ANY(m); }
    ORVIKA_VECTOR_TARGET static D select(L m, D a, D b) noexcept { return m ? a : b; }
    ORVIKA_VECTOR_TARGET static D at_least(D x, double c) noexcept { return ::at_least(x, c); }
    ORVIKA_VECTOR_TARGET static D at_most(D x, double c) noexcept { return ::at_most(x, c); }

    ORVIKA_VECTOR_TARGET static D exp(D x) noexcept { return ORVIKA_VEC_EXP(x); }
    ORVIKA_VECTOR_TARGET static D ln(D x) noexcept { return ORVIKA_VEC_LN(x); }
    ORVIKA_VECTOR_TARGET static D cos(D x) noexcept { return ORVIKA_VEC_COS(x); }
    ORVIKA_VECTOR_TARGET static D sqrt(D x) noexcept { return ORVIKA_VEC_SQRT(x); }

    // fl(y) for the lanes in `used`; a lane whose rounding is not sure (near a
    // midpoint, near the float range's edges, NaN) is marked.
    ORVIKA_VECTOR_TARGET F rounded(D y, MathsSite site, L used) noexcept {
        y = planted(y, site, v);
        const F low = ::narrow(y * v.below), high = ::narrow(y * v.above);
        v.scalar |= used & ~wide_mask(low == high);
        // y lies between the two products, so where they round alike fl(y) is
        // their float; elsewhere the lane is the scalar path's.
        return low;
    }

    // A cosh argument at or beyond the limit is the scalar path's run-time error.
    ORVIKA_VECTOR_TARGET F cosh(F argument, ModelStep, MathsSite site, L used) noexcept {
        v.scalar |= used & (magnitude(::widen(argument)) >= static_cast<double>(cosh_limit));
        return rounded(ORVIKA_VEC_COSH(::widen(argument)), site, used);
    }

    // Step 10. The tanh is not rounded by itself: the term (hw_amp * tanh) * g
    // is added into step 11's sum S, and only S is rounded; check_sum bounds it.
    ORVIKA_VECTOR_TARGET D hanging_wall_tanh(D x, L used) noexcept {
        const D th = planted(ORVIKA_VEC_TANH(x), MathsSite::hanging_wall_tanh, v);
        v.scalar |= used & (th != th);
        return th;
    }

    // Step 11's sum S before its rounding.
    //
    // On the hanging wall: with the two tanh results 2^-49 apart and the two
    // products rounded (2^-53 each), the scalar and vector terms differ by at
    // most 2^-48.4 |term|; the final addition's rounding adds at most 2^-52
    // |S|. So S is checked against d = margin |term| + 2^-50 |S|: 2^10.4 times
    // the terms' difference (2^11 times the maths functions') and 4 times the
    // rounding. The condition number of S with respect to the tanh is |term| /
    // |S|, unbounded where the sum cancels: a check relative to |S| alone
    // would let such lanes through (tests/vector shows one).
    //
    // Every lane: the other five terms are the scalar lane's bits and so is
    // their sum in this order. Each grouping of the five rounds four times,
    // each by at most 2^-53 T (T = |mag| + |near| + |anelastic| + |far| +
    // |style|), so two groupings lie within 2^-50 T of each other; 2^-49 T
    // more in d, twice that, sends a lane whose S lies that near a rounding
    // boundary to the scalar path, so even a sum grouped otherwise than the
    // scalar lane's could not part the two paths.
    ORVIKA_VECTOR_TARGET void check_sum(D sum, const SumTerms<D>& s, D hw_term, L on_hanging_wall,
                                        bool any_hanging_wall) noexcept {
        if (v.checks->tanh_check_on_sum) {
            if (!any_hanging_wall) return;
            const D spread = v.checks->margin * magnitude(sum);
            v.scalar |= on_hanging_wall & ~wide_mask(::narrow(sum - spread) == ::narrow(sum + spread));
            return;
        }
        const D T = magnitude(s.mag_term) + magnitude(s.dist_near) + magnitude(s.anelastic) +
                    magnitude(s.dist_far) + magnitude(s.style_term);
        // An infinite term makes S the same infinity or NaN in every grouping.
        const D grouping = T < __builtin_inf() ? 0x1p-49 * T : D{};
        D spread = grouping;
        if (any_hanging_wall) {
            spread = spread + (on_hanging_wall ? v.checks->margin * magnitude(hw_term) + 0x1p-50 * magnitude(sum)
                                               : D{});
        }
        v.scalar |= ~wide_mask(::narrow(sum - spread) == ::narrow(sum + spread));
    }
};

ORVIKA_VECTOR_TARGET inline void model_vector(const ModelConstants& k, const ModelRow& r, LaneBlock& b,
                                               std::size_t i, Verdict& v) noexcept {
    VectorLane lane{v};
    const D M = load(b.M + i), R_Rup = load(b.R_Rup + i), R_JB = load(b.R_JB + i),
            R_x = load(b.R_x + i), V_S30 = load(b.V_S30 + i), F_VS = load(b.F_VS + i),
            Z1_read = load(b.Z1 + i), DIP = load(b.DIP + i), Z_TOR = load(b.Z_TOR + i),
            F_RV = load(b.F_RV + i), F_NM = load(b.F_NM + i);
    const D F_VS0 = F_VS0_of(lane, F_VS);

    // The default Z1, for the lanes that ask for it.
    D Z1 = Z1_read;
    const L defaulted = asks_default_z1_of(lane, Z1_read);
    if (ORVIKA_ANY(defaulted)) Z1 = defaulted ? widen(default_depth_of(lane, V_S30, defaulted)) : Z1_read;
    store(b.Z1_used + i, narrow(Z1));

    ModelWorking<D, F> t;
    model_steps(lane, k, r, LaneInputs<D>{M, R_Rup, R_JB, R_x, V_S30, F_VS0, F_VS, Z1, DIP, Z_TOR, F_RV, F_NM}, t);
    store(b.ln_psa_ref + i, t.ln_psa_ref);

    // A NaN result goes to the scalar path, which says which NaN it is.
    const I nan = (t.PSA_Ref != t.PSA_Ref) | (t.PSA != t.PSA) | (t.NL0 != t.NL0) | (t.Tau != t.Tau) |
                  (t.Sigma_N0 != t.Sigma_N0) | (t.Total_Sigma != t.Total_Sigma);
    v.scalar |= wide_mask(nan);

    store(b.PSA_Ref + i, t.PSA_Ref);
    store(b.PSA + i, t.PSA);
    store(b.NL0 + i, t.NL0);
    store(b.Tau + i, t.Tau);
    store(b.Sigma_N0 + i, t.Sigma_N0);
    store(b.Total_Sigma + i, t.Total_Sigma);
}

ORVIKA_VECTOR_TARGET void model_lanes(const ModelConstants& k, const ModelRow& r, LaneBlock& b,
                                      std::size_t begin, std::size_t end, const VectorChecks& checks) noexcept {
    Verdict v{splat(1.0 - checks.margin), splat(1.0 + checks.margin), L{}, &checks};
    for (std::size_t i = begin; i < end; i += N) {
        v.scalar = L{};
        model_vector(k, r, b, i, v);
        for (int j = 0; j < N; ++j) b.to_scalar[i + static_cast<std::size_t>(j)] = v.scalar[j] != 0;
    }
}

}  // namespace
