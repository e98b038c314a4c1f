// The ground-motion model, step by step. Every input, coefficient and constant
// is a 32-bit float; they are widened to double on entry, so every operation
// below is done in double precision, and a value is narrowed only where fl()
// says so. Every maths function goes through in_double, whose parameters are
// doubles: a rounded fl() argument is widened again, never handed to the
// single-precision overload. Each formula keeps the order of evaluation it is
// given in: the groupings are part of the result's last bits.

#include "model/checked_cosh.hpp"
#include "base/clamps.hpp"
#include "model/coefficient_table.hpp"
#include "model/model_rows.hpp"
#include "base/double_math.hpp"
#include <orvika/model.hpp>
#include "model/wex_terms.hpp"
#include "base/fl.hpp"

namespace orvika {

namespace {

using namespace model_constant;

// Steps 1 to 23, in one body for the checked working and the core, so that
// the core keeps no intermediate it does not need. A cosh argument out of
// range is noted and the steps go on: the status names the first step in step
// order.
// The outcome is written where the caller keeps it, field by field: an outcome
// put together inside the terms and copied out as a whole costs stalled loads.
[[gnu::always_inline]] inline void run_steps(const WexInputs& in, WexTerms& t,
                                             WexOutcome& outcome) noexcept {
    const ModelConstants& k = model_constants();
    const ModelRow& r = k.row[in.PeriodIndex - 1];
    const double M = in.M, R_Rup = in.R_Rup, R_JB = in.R_JB, R_x = in.R_x, V_S30 = in.V_S30,
                 F_VS0 = in.F_VS0, F_VS = in.F_VS, Z1 = in.Z1, DIP = in.DIP, Z_TOR = in.Z_TOR,
                 F_RV = in.F_RV, F_NM = in.F_NM;
    WexResults& out = outcome.results;
    CoshRange cosh_range;

    // 1. Angle factor.
    t.deg_to_rad = k.deg_to_rad;

    // 2. Near-source offset.
    t.near_term = r.near_amp * checked_cosh(fl(r.near_rate * at_least(M - r.near_mag, 0.0)),
                                            ModelStep::near_source_offset, cosh_range);

    // 3. Attenuation coefficient.
    t.atten_coef = r.atten_rate + r.atten_extra / checked_cosh(fl(at_least(M - r.atten_mag, 0.0)),
                                                               ModelStep::attenuation_coefficient,
                                                               cosh_range);

    // 4. Dip cosine. With pi rounded to 32 bits, a dip of 90 leaves about -8.2e-8.
    // Only the hanging-wall term uses it, so a negative R_x, which skips that
    // term, skips the cosine too.
    const bool on_hanging_wall = !(R_x < 0.0);
    if (on_hanging_wall) t.cos_dip = fl(in_double::cos(t.deg_to_rad * DIP));

    // 5. Magnitude term. The exponential overflows the float range for very small
    // M; the term is then minus infinity and both medians are 0.
    t.mag_term = (r.ref_const + (M - m_ref) * r.mag_slope) +
                 r.bend_slope * fl(in_double::ln(
                                    one + fl(in_double::exp((r.mag_bend - M) * r.mag_bend_rate))));

    // 6. Near distance term.
    t.dist_near = r.geo_spread * fl(in_double::ln(R_Rup + t.near_term));

    // 7. Far distance term. The root is rounded to 32 bits and widened again for
    // the logarithm: a logarithm taken in single precision differs in the last
    // bit for about one argument in a few thousand.
    t.dist_far =
        r.far_slope * fl(in_double::ln(fl(in_double::sqrt(R_Rup * R_Rup + r.knee_squared))));

    // 8. Anelastic term.
    t.anelastic = t.atten_coef * R_Rup;

    // 9. Style and depth term.
    t.style_term = (F_RV * r.rv_coef + F_NM * r.nm_coef) + (Z_TOR - ztor_ref) * r.ztor_coef;

    // 10. Hanging-wall term: only a negative R_x skips it, so a NaN R_x evaluates it.
    const double cos_dip = t.cos_dip;
    if (!on_hanging_wall) {
        t.hw_term = 0.0;
    } else {
        const double tanh_arg = fl(R_x * (cos_dip * cos_dip) / r.hw_scale);
        t.hw_term = r.hw_amp * in_double::tanh(tanh_arg) *
                    (one - fl(in_double::sqrt(R_JB * R_JB + Z_TOR * Z_TOR)) /
                               (R_Rup + hw_rrup_offset));
    }

    // 11. Reference-rock logarithm, summed in this order.
    t.ln_psa_ref = fl((t.mag_term + t.dist_near) + (t.anelastic + t.dist_far) + t.style_term +
                      t.hw_term);

    // 12. Linear site term. At V_S30 1130 the product is just below 1, so the
    // logarithm is a tiny negative value, not 0.
    // Above 1 the logarithm is positive and the clamp takes 0 without it.
    const double vs30_ratio = V_S30 * one_over_1130;
    t.site_lin_term =
        r.site_lin * (vs30_ratio > one ? 0.0 : at_most(fl(in_double::ln(vs30_ratio)), 0.0));

    // 13. Nonlinear slope. From 1130 up the two exponentials are equal and the
    // difference is a zero that takes nl_amp's sign.
    const double v = at_most(V_S30, vs30_limit);
    const double exp_v =
        v == vs30_limit ? r.exp_limit : fl(in_double::exp((v - vs30_ref) * r.nl_rate));
    t.nl_slope = (exp_v - r.exp_limit) * r.nl_amp;

    // 14. Deep-sediment term; a depth at or below deep_z1 (or a NaN) gives cosh of 0.
    const double deep_excess = at_least(Z1 - r.deep_z1, 0.0);
    t.deep_term = deep_excess > 0.0
                      ? (one - one / checked_cosh(fl(r.deep_rate * deep_excess),
                                                  ModelStep::deep_sediment_term, cosh_range)) *
                            r.deep_amp
                      : r.deep_term_at_onset;

    // 15. Shallow-sediment term; at either bound of the clamp it is the row's own.
    const double shallow_excess = at_most(at_least(Z1 - z1_shallow, 0.0), z1_shallow_span);
    if (!(shallow_excess > 0.0)) {
        t.shallow_term = r.shallow_term_low;
    } else if (shallow_excess == z1_shallow_span) {
        t.shallow_term = r.shallow_term_high;
    } else {
        t.shallow_term = r.shallow_amp / checked_cosh(fl(shallow_excess * shallow_rate),
                                                      ModelStep::shallow_sediment_term, cosh_range);
    }

    // 16. Reference-rock median.
    const double ln_psa_ref = t.ln_psa_ref;
    out.PSA_Ref = fl(in_double::exp(ln_psa_ref));

    // 17. Site median, from the 32-bit ln_psa_ref and PSA_Ref.
    const double PSA_Ref = out.PSA_Ref;
    const double L = fl(in_double::ln((r.nl_ref + PSA_Ref) / r.nl_ref));
    out.PSA = fl(in_double::exp((t.deep_term + t.shallow_term) +
                        (ln_psa_ref + (t.site_lin_term + t.nl_slope * L))));

    // 18. Nonlinear slope at the reference motion.
    out.NL0 = fl((t.nl_slope * PSA_Ref) / (r.nl_ref + PSA_Ref));

    // 19. Clipped magnitude: a NaN M takes the lower limit.
    t.m_clip = at_most(at_least(M, m_low), m_high);

    // 20. Between-event deviation.
    out.Tau = fl(r.tau_slope * (t.m_clip - m_low) + r.tau_m5);

    // 21. Within-event factor, kept at full precision.
    t.sigma_m = r.sigma_slope * (t.m_clip - m_low) + r.sigma_m5;

    // 22. Within-event deviation, from the 32-bit NL0.
    const double p = one + static_cast<double>(out.NL0);
    t.sigma_root = fl(in_double::sqrt((fvs0_weight * F_VS0 + r.sigma_fvs * F_VS) + p * p));
    out.Sigma_N0 = fl(t.sigma_m * t.sigma_root);

    // 23. Total deviation, from the 32-bit Tau and Sigma_N0.
    const double Tau = out.Tau, Sigma_N0 = out.Sigma_N0;
    out.Total_Sigma = fl(in_double::sqrt((p * Tau) * (p * Tau) + Sigma_N0 * Sigma_N0));

    outcome.status = cosh_range.met ? WexStatus::cosh_out_of_range : WexStatus::ok;
    outcome.cosh_step = cosh_range.step;
    outcome.cosh_argument = cosh_range.argument;
}

}  // namespace

WexTerms evaluate_wex(const WexInputs& in) noexcept {
    WexTerms t{};
    run_steps(in, t, t.outcome);
    return t;
}

WexOutcome evaluate_model(const WexInputs& in) noexcept {
    WexOutcome o;
    WexTerms unused{};  // intermediates nobody reads: the compiler drops them
    run_steps(in, unused, o);
    return o;
}

}  // namespace orvika
