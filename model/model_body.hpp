#pragma once
// The model's 23 steps, written once and generic over the lane: one scenario
// in doubles (model/scalar_lane.hpp, the reference and the record step's
// model) or a vector of them (model/vector_kernel_body.hpp, built once per
// instruction set). Every input, coefficient and constant is a 32-bit float
// widened to double, so every operation below is done in double precision;
// a value is narrowed only where the lane is told to. Each formula keeps its
// order of evaluation: the groupings are part of the result's last bits.
//
// A lane gives:
//   D, F, Mask            a double, a float and a comparison's result of its width
//   splat(x)              a double constant in every lane
//   widen(f), narrow(d)   float to double, double to float (to nearest)
//   negate(m), any(m), select(m, a, b)
//   at_least(x, c), at_most(x, c)   the clamps, comparison for comparison
//   exp, ln, cos, sqrt    the maths functions, of doubles
//   rounded(y, site, used)          fl(y) of a maths result y for the lanes in
//                         `used`; a vector lane marks the lanes whose rounding
//                         it cannot vouch for
//   cosh(argument, step, site, used)  fl(cosh) of a rounded argument, noting
//                         an argument out of range
//   hanging_wall_tanh(x, used)      tanh, not rounded (step 10 says why)
//   check_sum(sum, terms, on_hanging_wall)   step 11's sum before its rounding
// A step whose maths only some lanes need asks any() first, so one scenario,
// or a vector whose lanes all skip it, pays for no call.

#include <cstdint>

#include "base/default_depth.hpp"
#include "model/model_rows.hpp"
#include <orvika/model.hpp>

// The body's functions are built for the instruction set of the lane that
// includes them: a vector kernel's file defines ORVIKA_LANE_TARGET as its
// target attribute before any include, so its lane's functions inline into
// the body and the body into the kernel.
#ifndef ORVIKA_LANE_TARGET
#define ORVIKA_LANE_TARGET
#endif

namespace orvika {

// Where a maths result is rounded: for the vector lanes' checks and the
// tests' planted faults.
enum class MathsSite : std::uint8_t {
    none,
    default_z1_ln,
    default_z1_exp,
    near_source_cosh,
    attenuation_cosh,
    dip_cos,
    magnitude_exp,
    magnitude_ln,
    near_distance_ln,
    far_distance_ln,
    hanging_wall_tanh,
    linear_site_ln,
    nonlinear_slope_exp,
    deep_sediment_cosh,
    shallow_sediment_cosh,
    reference_median_exp,
    site_ratio_ln,
    site_median_exp,
};
inline constexpr int maths_site_count = 18;

// The 12 inputs besides the row, widened.
template <class D>
struct LaneInputs {
    D M, R_Rup, R_JB, R_x, V_S30, F_VS0, F_VS, Z1, DIP, Z_TOR, F_RV, F_NM;
};

// The five terms of step 11's sum besides the hanging wall's.
template <class D>
struct SumTerms {
    D mag_term, dist_near, anelastic, dist_far, style_term;
};

// Every named intermediate and the six results. Intermediates are doubles
// unless the step that makes them rounds to 32 bits.
template <class D, class F>
struct ModelWorking {
    D near_term;      // step 2
    D atten_coef;     // step 3
    F cos_dip;        // step 4; 0 where a negative R_x skips steps 4 and 10
    D mag_term;       // step 5
    D dist_near;      // step 6
    D dist_far;       // step 7
    D anelastic;      // step 8
    D style_term;     // step 9
    D hw_term;        // step 10
    F ln_psa_ref;     // step 11
    D site_lin_term;  // step 12
    D nl_slope;       // step 13
    D deep_term;      // step 14
    D shallow_term;   // step 15
    D m_clip;         // step 19
    D sigma_m;        // step 21
    F sigma_root;     // step 22: the rounded square root
    F PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma;
};

// F_VS0: 1 where F_VS compares equal to zero (minus zero too), else 0 (a NaN
// too).
template <class Lane>
ORVIKA_LANE_TARGET [[gnu::always_inline]] inline typename Lane::D F_VS0_of(Lane& lane,
                                                                        typename Lane::D F_VS) noexcept {
    return lane.select(F_VS == 0.0, lane.splat(1.0), lane.splat(0.0));
}

// Where Z1 asks for the default depth: at or below -999 (a NaN does not).
template <class Lane>
ORVIKA_LANE_TARGET [[gnu::always_inline]] inline typename Lane::Mask asks_default_z1_of(Lane&,
                                                                                   typename Lane::D Z1) noexcept {
    return Z1 <= static_cast<double>(default_depth::z1_asking);
}

// The default Z1 for V_S30: exp(28.5 - 0.4775 t), t = fl(ln(V_S30^8 + K)),
// the eighth power by three squarings in double.
template <class Lane>
ORVIKA_LANE_TARGET [[gnu::always_inline]] inline typename Lane::F default_depth_of(Lane& lane, typename Lane::D V_S30,
                                                                typename Lane::Mask used) noexcept {
    using D = typename Lane::D;
    const D v2 = V_S30 * V_S30;
    const D v4 = v2 * v2;
    const D v8 = v4 * v4;
    const auto t = lane.rounded(lane.ln(v8 + static_cast<double>(default_depth::z1_offset)),
                                MathsSite::default_z1_ln, used);
    // The product and the difference stay in double; only the exponential is rounded.
    return lane.rounded(lane.exp(default_depth::z1_intercept -
                                 static_cast<double>(default_depth::z1_slope) * lane.widen(t)),
                        MathsSite::default_z1_exp, used);
}

// Steps 1 to 23 for row r.
template <class Lane>
ORVIKA_LANE_TARGET [[gnu::always_inline]] inline void model_steps(Lane& lane, const ModelConstants& k, const ModelRow& r,
                                               const LaneInputs<typename Lane::D>& in,
                                               ModelWorking<typename Lane::D, typename Lane::F>& t) noexcept {
    using namespace model_constant;
    using D = typename Lane::D;
    using F = typename Lane::F;
    const auto every = lane.every();
    const D M = in.M, R_Rup = in.R_Rup, R_JB = in.R_JB, R_x = in.R_x, V_S30 = in.V_S30,
            Z1 = in.Z1, DIP = in.DIP, Z_TOR = in.Z_TOR;
    const D zero = lane.splat(0.0);

    // 1. Angle factor: made once with the model's constants (k.deg_to_rad).

    // 2. Near-source offset.
    t.near_term = r.near_amp * lane.widen(lane.cosh(lane.narrow(r.near_rate * lane.at_least(M - r.near_mag, 0.0)),
                                                    ModelStep::near_source_offset, MathsSite::near_source_cosh,
                                                    every));

    // 3. Attenuation coefficient.
    t.atten_coef = r.atten_rate + r.atten_extra / lane.widen(lane.cosh(lane.narrow(lane.at_least(M - r.atten_mag, 0.0)),
                                                                       ModelStep::attenuation_coefficient,
                                                                       MathsSite::attenuation_cosh, every));

    // 4. Dip cosine. With pi rounded to 32 bits, a dip of 90 leaves about -8.2e-8.
    // Only the hanging-wall term uses it, so a negative R_x, which skips that
    // term, skips the cosine too.
    const auto on_hanging_wall = lane.negate(R_x < 0.0);
    const bool any_hanging_wall = lane.any(on_hanging_wall);
    t.cos_dip = F{};
    if (any_hanging_wall) {
        t.cos_dip = lane.rounded(lane.cos(k.deg_to_rad * DIP), MathsSite::dip_cos, on_hanging_wall);
    }

    // 5. Magnitude term. The exponential overflows the float range for very small
    // M; the term is then minus infinity and both medians are 0.
    const F bend = lane.rounded(lane.exp((r.mag_bend - M) * r.mag_bend_rate), MathsSite::magnitude_exp, every);
    const F bend_ln = lane.rounded(lane.ln(one + lane.widen(bend)), MathsSite::magnitude_ln, every);
    t.mag_term = (r.ref_const + (M - m_ref) * r.mag_slope) + r.bend_slope * lane.widen(bend_ln);

    // 6. Near distance term.
    t.dist_near =
        r.geo_spread * lane.widen(lane.rounded(lane.ln(R_Rup + t.near_term), MathsSite::near_distance_ln, every));

    // 7. Far distance term. The root is rounded to 32 bits and widened again for
    // the logarithm: a logarithm taken in single precision differs in the last
    // bit for about one argument in a few thousand.
    const F root = lane.narrow(lane.sqrt(R_Rup * R_Rup + r.knee_squared));
    t.dist_far =
        r.far_slope * lane.widen(lane.rounded(lane.ln(lane.widen(root)), MathsSite::far_distance_ln, every));

    // 8. Anelastic term.
    t.anelastic = t.atten_coef * R_Rup;

    // 9. Style and depth term.
    t.style_term = (in.F_RV * r.rv_coef + in.F_NM * r.nm_coef) + (Z_TOR - ztor_ref) * r.ztor_coef;

    // 10. Hanging-wall term: only a negative R_x skips it, so a NaN R_x evaluates it.
    t.hw_term = zero;
    if (any_hanging_wall) {
        const D cos_dip = lane.widen(t.cos_dip);
        const F tanh_arg = lane.narrow(R_x * (cos_dip * cos_dip) / r.hw_scale);
        const D th = lane.hanging_wall_tanh(lane.widen(tanh_arg), on_hanging_wall);
        const D term = r.hw_amp * th *
                       (one - lane.widen(lane.narrow(lane.sqrt(R_JB * R_JB + Z_TOR * Z_TOR))) /
                                  (R_Rup + hw_rrup_offset));
        t.hw_term = lane.select(on_hanging_wall, term, zero);
    }

    // 11. Reference-rock logarithm, summed in this order.
    const D sum = (t.mag_term + t.dist_near) + (t.anelastic + t.dist_far) + t.style_term + t.hw_term;
    lane.check_sum(sum, SumTerms<D>{t.mag_term, t.dist_near, t.anelastic, t.dist_far, t.style_term}, t.hw_term,
                   on_hanging_wall, any_hanging_wall);
    t.ln_psa_ref = lane.narrow(sum);

    // 12. Linear site term. At V_S30 1130 the product is just below 1, so the
    // logarithm is a tiny negative value, not 0. Above 1 the logarithm is
    // positive and the clamp takes 0 without it.
    const D vs30_ratio = V_S30 * one_over_1130;
    const auto ratio_in = lane.negate(vs30_ratio > one);
    D site_ln = zero;
    if (lane.any(ratio_in)) {
        site_ln = lane.at_most(lane.widen(lane.rounded(lane.ln(vs30_ratio), MathsSite::linear_site_ln, ratio_in)),
                               0.0);
    }
    t.site_lin_term = r.site_lin * lane.select(ratio_in, site_ln, zero);

    // 13. Nonlinear slope. From 1130 up the two exponentials are equal and the
    // difference is a zero that takes nl_amp's sign: the limit's exponential
    // comes from the row.
    const D v = lane.at_most(V_S30, vs30_limit);
    const auto below_limit = lane.negate(v == vs30_limit);
    D exp_v = lane.splat(r.exp_limit);
    if (lane.any(below_limit)) {
        const D e = lane.widen(
            lane.rounded(lane.exp((v - vs30_ref) * r.nl_rate), MathsSite::nonlinear_slope_exp, below_limit));
        exp_v = lane.select(below_limit, e, exp_v);
    }
    t.nl_slope = (exp_v - r.exp_limit) * r.nl_amp;

    // 14. Deep-sediment term; a depth at or below deep_z1 (or a NaN) gives cosh
    // of 0, the row's own term.
    const D deep_excess = lane.at_least(Z1 - r.deep_z1, 0.0);
    const auto deep = deep_excess > 0.0;
    t.deep_term = lane.splat(r.deep_term_at_onset);
    if (lane.any(deep)) {
        const D c = lane.widen(lane.cosh(lane.narrow(r.deep_rate * deep_excess), ModelStep::deep_sediment_term,
                                         MathsSite::deep_sediment_cosh, deep));
        t.deep_term = lane.select(deep, (one - one / c) * r.deep_amp, t.deep_term);
    }

    // 15. Shallow-sediment term; at either bound of the clamp it is the row's own.
    const D shallow_excess = lane.at_most(lane.at_least(Z1 - z1_shallow, 0.0), z1_shallow_span);
    const auto low = lane.negate(shallow_excess > 0.0);
    const auto high = shallow_excess == z1_shallow_span;
    const auto between = lane.negate(low | high);
    t.shallow_term = lane.select(low, lane.splat(r.shallow_term_low), lane.splat(r.shallow_term_high));
    if (lane.any(between)) {
        const D c = lane.widen(lane.cosh(lane.narrow(shallow_excess * shallow_rate), ModelStep::shallow_sediment_term,
                                         MathsSite::shallow_sediment_cosh, between));
        t.shallow_term = lane.select(between, r.shallow_amp / c, t.shallow_term);
    }

    // 16. Reference-rock median.
    const D ln_psa_ref = lane.widen(t.ln_psa_ref);
    t.PSA_Ref = lane.rounded(lane.exp(ln_psa_ref), MathsSite::reference_median_exp, every);

    // 17. Site median, from the 32-bit ln_psa_ref and PSA_Ref.
    const D PSA_Ref = lane.widen(t.PSA_Ref);
    const D L = lane.widen(lane.rounded(lane.ln((r.nl_ref + PSA_Ref) / r.nl_ref), MathsSite::site_ratio_ln, every));
    t.PSA = lane.rounded(
        lane.exp((t.deep_term + t.shallow_term) + (ln_psa_ref + (t.site_lin_term + t.nl_slope * L))),
        MathsSite::site_median_exp, every);

    // 18. Nonlinear slope at the reference motion.
    t.NL0 = lane.narrow((t.nl_slope * PSA_Ref) / (r.nl_ref + PSA_Ref));

    // 19. Clipped magnitude: a NaN M takes the lower limit.
    t.m_clip = lane.at_most(lane.at_least(M, m_low), m_high);

    // 20. Between-event deviation.
    t.Tau = lane.narrow(r.tau_slope * (t.m_clip - m_low) + r.tau_m5);

    // 21. Within-event factor, kept at full precision.
    t.sigma_m = r.sigma_slope * (t.m_clip - m_low) + r.sigma_m5;

    // 22. Within-event deviation, from the 32-bit NL0.
    const D p = one + lane.widen(t.NL0);
    t.sigma_root = lane.narrow(lane.sqrt((fvs0_weight * in.F_VS0 + r.sigma_fvs * in.F_VS) + p * p));
    t.Sigma_N0 = lane.narrow(t.sigma_m * lane.widen(t.sigma_root));

    // 23. Total deviation, from the 32-bit Tau and Sigma_N0.
    const D Tau = lane.widen(t.Tau), Sigma_N0 = lane.widen(t.Sigma_N0);
    t.Total_Sigma = lane.narrow(lane.sqrt((p * Tau) * (p * Tau) + Sigma_N0 * Sigma_N0));
}

}  // namespace orvika
