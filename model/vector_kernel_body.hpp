// The vector kernel's body, included once by each instruction set's file
// after it has defined:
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
// The steps are the scalar kernel's, operation for operation and in its order
// of evaluation (model/evaluate_model.cpp); each maths result is rounded
// through `checked`, which marks the lanes whose rounding the check cannot
// vouch for. Bounds: for every `checked` rounding the value rounded is the
// maths result itself, so its condition number with respect to that result
// is 1: the scalar and vector results differ by at most 2^-49 |y| (8 ulps),
// and a lane passes only where all of [y (1 - 2^-38), y (1 + 2^-38)] rounds
// to one float (computing y (1 +- margin) in double moves the ends by 2^-53
// |y|, well inside), so the scalar result rounds to the same float with 2^11
// to spare. The one exception, the hanging-wall tanh, has its own bound at
// step 10.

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

// fl(y) for the lanes in `used`; a lane whose rounding is not sure (near a
// midpoint, near the float range's edges, NaN) is marked.
ORVIKA_VECTOR_TARGET inline F checked(D y, MathsSite site, L used, Verdict& v) noexcept {
    y = planted(y, site, v);
    const F low = narrow(y * v.below), high = narrow(y * v.above);
    v.scalar |= used & ~wide_mask(low == high);
    // y lies between the two products, so where they round alike fl(y) is
    // their float; elsewhere the lane is the scalar path's.
    return low;
}

// A cosh argument at or beyond the limit is the scalar path's run-time error.
ORVIKA_VECTOR_TARGET inline void cosh_range(F argument, L used, Verdict& v) noexcept {
    v.scalar |= used & (magnitude(widen(argument)) >= static_cast<double>(cosh_limit));
}

ORVIKA_VECTOR_TARGET inline void model_vector(const ModelConstants& k, const ModelRow& r, LaneBlock& b,
                                               std::size_t i, Verdict& v) noexcept {
    const L every = D{} == D{};
    const D M = load(b.M + i), R_Rup = load(b.R_Rup + i), R_JB = load(b.R_JB + i),
            R_x = load(b.R_x + i), V_S30 = load(b.V_S30 + i), F_VS = load(b.F_VS + i),
            Z1_read = load(b.Z1 + i), DIP = load(b.DIP + i), Z_TOR = load(b.Z_TOR + i),
            F_RV = load(b.F_RV + i), F_NM = load(b.F_NM + i);
    const D F_VS0 = F_VS == 0.0 ? splat(1.0) : splat(0.0);

    // The default Z1: two roundings of a maths result, each checked.
    D Z1 = Z1_read;
    const L defaulted = Z1_read <= -999.0;
    if (ORVIKA_ANY(defaulted)) {
        const D v2 = V_S30 * V_S30;
        const D v4 = v2 * v2;
        const D v8 = v4 * v4;
        const F t = checked(ORVIKA_VEC_LN(v8 + static_cast<double>(default_depth::z1_offset)),
                            MathsSite::default_z1_ln, defaulted, v);
        const F z = checked(ORVIKA_VEC_EXP(default_depth::z1_intercept -
                                           static_cast<double>(default_depth::z1_slope) * widen(t)),
                            MathsSite::default_z1_exp, defaulted, v);
        Z1 = defaulted ? widen(z) : Z1_read;
    }
    store(b.Z1_used + i, narrow(Z1));

    // 2. Near-source offset.
    const F near_arg = narrow(r.near_rate * at_least(M - r.near_mag, 0.0));
    cosh_range(near_arg, every, v);
    const D near_term =
        r.near_amp * widen(checked(ORVIKA_VEC_COSH(widen(near_arg)), MathsSite::near_source_cosh, every, v));

    // 3. Attenuation coefficient.
    const F atten_arg = narrow(at_least(M - r.atten_mag, 0.0));
    cosh_range(atten_arg, every, v);
    const D atten_coef =
        r.atten_rate +
        r.atten_extra / widen(checked(ORVIKA_VEC_COSH(widen(atten_arg)), MathsSite::attenuation_cosh, every, v));

    // 4. Dip cosine, for the lanes on the hanging wall only.
    const L on_hanging_wall = ~(R_x < 0.0);
    const bool any_hanging_wall = ORVIKA_ANY(on_hanging_wall);
    D cos_dip = D{};
    if (any_hanging_wall) {
        cos_dip = widen(checked(ORVIKA_VEC_COS(k.deg_to_rad * DIP), MathsSite::dip_cos, on_hanging_wall, v));
    }

    // 5. Magnitude term.
    const F bend = checked(ORVIKA_VEC_EXP((r.mag_bend - M) * r.mag_bend_rate), MathsSite::magnitude_exp, every, v);
    const F bend_ln = checked(ORVIKA_VEC_LN(one + widen(bend)), MathsSite::magnitude_ln, every, v);
    const D mag_term = (r.ref_const + (M - m_ref) * r.mag_slope) + r.bend_slope * widen(bend_ln);

    // 6. Near distance term.
    const D dist_near =
        r.geo_spread * widen(checked(ORVIKA_VEC_LN(R_Rup + near_term), MathsSite::near_distance_ln, every, v));

    // 7. Far distance term.
    const F root = narrow(ORVIKA_VEC_SQRT(R_Rup * R_Rup + r.knee_squared));
    const D dist_far =
        r.far_slope * widen(checked(ORVIKA_VEC_LN(widen(root)), MathsSite::far_distance_ln, every, v));

    // 8. Anelastic term.
    const D anelastic = atten_coef * R_Rup;

    // 9. Style and depth term.
    const D style_term = (F_RV * r.rv_coef + F_NM * r.nm_coef) + (Z_TOR - ztor_ref) * r.ztor_coef;

    // 10. Hanging-wall term. The tanh is not rounded by itself: the term
    // (hw_amp * tanh) * g is added into step 11's sum S, and only S is
    // rounded. With the two tanh results 2^-49 apart and the two products
    // rounded (2^-53 each), the scalar and vector terms differ by at most
    // 2^-48.4 |term|; the final addition's rounding adds at most 2^-52 |S|. So
    // S is checked against d = margin |term| + 2^-50 |S|: 2^10.4 times the
    // terms' difference (2^11 times the maths functions') and 4 times the
    // rounding. The condition number of S with respect to the tanh is
    // |term| / |S|, unbounded where the sum cancels: a check relative to |S|
    // alone would let such lanes through (tests/vector shows one).
    D hw_term = D{};
    if (any_hanging_wall) {
        const F tanh_arg = narrow(R_x * (cos_dip * cos_dip) / r.hw_scale);
        const D th = planted(ORVIKA_VEC_TANH(widen(tanh_arg)), MathsSite::hanging_wall_tanh, v);
        const D term = r.hw_amp * th *
                       (one - widen(narrow(ORVIKA_VEC_SQRT(R_JB * R_JB + Z_TOR * Z_TOR))) /
                                  (R_Rup + hw_rrup_offset));
        v.scalar |= on_hanging_wall & (th != th);
        hw_term = on_hanging_wall ? term : D{};
    }

    // 11. Reference-rock logarithm, summed in this order.
    const D sum = (mag_term + dist_near) + (anelastic + dist_far) + style_term + hw_term;
    if (any_hanging_wall) {
        const D spread = v.checks->tanh_check_on_sum
                             ? v.checks->margin * magnitude(sum)
                             : v.checks->margin * magnitude(hw_term) + 0x1p-50 * magnitude(sum);
        v.scalar |= on_hanging_wall & ~wide_mask(narrow(sum - spread) == narrow(sum + spread));
    }
    const F ln_psa_ref = narrow(sum);
    store(b.ln_psa_ref + i, ln_psa_ref);

    // 12. Linear site term: the logarithm only where the ratio is at most 1.
    const D vs30_ratio = V_S30 * one_over_1130;
    const L ratio_in = ~(vs30_ratio > one);
    D site_ln = D{};
    if (ORVIKA_ANY(ratio_in)) {
        site_ln = at_most(widen(checked(ORVIKA_VEC_LN(vs30_ratio), MathsSite::linear_site_ln, ratio_in, v)), 0.0);
    }
    const D site_lin_term = r.site_lin * (ratio_in ? site_ln : D{});

    // 13. Nonlinear slope: the limit's exponential from the row.
    const D vs30_v = at_most(V_S30, vs30_limit);
    const L below_limit = ~(vs30_v == vs30_limit);
    D exp_v = splat(r.exp_limit);
    if (ORVIKA_ANY(below_limit)) {
        const D e = widen(checked(ORVIKA_VEC_EXP((vs30_v - vs30_ref) * r.nl_rate), MathsSite::nonlinear_slope_exp,
                                  below_limit, v));
        exp_v = below_limit ? e : exp_v;
    }
    const D nl_slope = (exp_v - r.exp_limit) * r.nl_amp;

    // 14. Deep-sediment term.
    const D deep_excess = at_least(Z1 - r.deep_z1, 0.0);
    const L deep = deep_excess > 0.0;
    D deep_term = splat(r.deep_term_at_onset);
    if (ORVIKA_ANY(deep)) {
        const F arg = narrow(r.deep_rate * deep_excess);
        cosh_range(arg, deep, v);
        const D c = widen(checked(ORVIKA_VEC_COSH(widen(arg)), MathsSite::deep_sediment_cosh, deep, v));
        deep_term = deep ? (one - one / c) * r.deep_amp : deep_term;
    }

    // 15. Shallow-sediment term: the row's own at either bound of the clamp.
    const D shallow_excess = at_most(at_least(Z1 - z1_shallow, 0.0), z1_shallow_span);
    const L low = ~(shallow_excess > 0.0);
    const L high = shallow_excess == z1_shallow_span;
    const L between = ~low & ~high;
    D shallow_term = low ? splat(r.shallow_term_low) : splat(r.shallow_term_high);
    if (ORVIKA_ANY(between)) {
        const F arg = narrow(shallow_excess * shallow_rate);
        cosh_range(arg, between, v);
        const D c = widen(checked(ORVIKA_VEC_COSH(widen(arg)), MathsSite::shallow_sediment_cosh, between, v));
        shallow_term = between ? r.shallow_amp / c : shallow_term;
    }

    // 16. Reference-rock median.
    const D ln_ref = widen(ln_psa_ref);
    const F PSA_Ref_f = checked(ORVIKA_VEC_EXP(ln_ref), MathsSite::reference_median_exp, every, v);

    // 17. Site median.
    const D PSA_Ref = widen(PSA_Ref_f);
    const D ratio_ln =
        widen(checked(ORVIKA_VEC_LN((r.nl_ref + PSA_Ref) / r.nl_ref), MathsSite::site_ratio_ln, every, v));
    const F PSA_f = checked(
        ORVIKA_VEC_EXP((deep_term + shallow_term) + (ln_ref + (site_lin_term + nl_slope * ratio_ln))),
        MathsSite::site_median_exp, every, v);

    // 18. Nonlinear slope at the reference motion.
    const F NL0_f = narrow((nl_slope * PSA_Ref) / (r.nl_ref + PSA_Ref));

    // 19 to 21. Clipped magnitude, between-event deviation, within-event factor.
    const D m_clip = at_most(at_least(M, m_low), m_high);
    const F Tau_f = narrow(r.tau_slope * (m_clip - m_low) + r.tau_m5);
    const D sigma_m = r.sigma_slope * (m_clip - m_low) + r.sigma_m5;

    // 22. Within-event deviation.
    const D p = one + widen(NL0_f);
    const F sigma_root = narrow(ORVIKA_VEC_SQRT((fvs0_weight * F_VS0 + r.sigma_fvs * F_VS) + p * p));
    const F Sigma_N0_f = narrow(sigma_m * widen(sigma_root));

    // 23. Total deviation.
    const D Tau = widen(Tau_f), Sigma_N0 = widen(Sigma_N0_f);
    const F Total_Sigma_f = narrow(ORVIKA_VEC_SQRT((p * Tau) * (p * Tau) + Sigma_N0 * Sigma_N0));

    // A NaN result goes to the scalar path, which says which NaN it is.
    const I nan = (PSA_Ref_f != PSA_Ref_f) | (PSA_f != PSA_f) | (NL0_f != NL0_f) | (Tau_f != Tau_f) |
                  (Sigma_N0_f != Sigma_N0_f) | (Total_Sigma_f != Total_Sigma_f);
    v.scalar |= wide_mask(nan);

    store(b.PSA_Ref + i, PSA_Ref_f);
    store(b.PSA + i, PSA_f);
    store(b.NL0 + i, NL0_f);
    store(b.Tau + i, Tau_f);
    store(b.Sigma_N0 + i, Sigma_N0_f);
    store(b.Total_Sigma + i, Total_Sigma_f);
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
