// The model for one scenario: the scalar lane's instantiation of the one
// body of steps (model/model_body.hpp). The inputs are widened to double on
// entry; every maths function takes and gives doubles (a rounded fl()
// argument is widened again, never handed to a single-precision overload).

#include <orvika/model.hpp>

#include <limits>

#include "model/model_rows.hpp"
#include "model/scalar_lane.hpp"
#include "model/wex_terms.hpp"

namespace orvika {

namespace {

// The outcome is written where the caller keeps it, field by field: an
// outcome put together elsewhere and copied out as a whole costs stalled
// loads.
[[gnu::always_inline]] inline void run_steps(const ModelInputs& in, ModelWorking<double, float>& t,
                                             ModelOutcome& outcome) noexcept {
    const ModelConstants& k = model_constants();
    const ModelRow& r = k.row[in.PeriodIndex - 1];
    ScalarLane lane;
    model_steps(lane, k, r,
                LaneInputs<double>{in.M, in.R_Rup, in.R_JB, in.R_x, in.V_S30, in.F_VS0, in.F_VS, in.Z1, in.DIP,
                                    in.Z_TOR, in.F_RV, in.F_NM},
                t);
    ModelResults& out = outcome.results;
    out.PSA_Ref = t.PSA_Ref;
    out.PSA = t.PSA;
    out.NL0 = t.NL0;
    out.Tau = t.Tau;
    out.Sigma_N0 = t.Sigma_N0;
    out.Total_Sigma = t.Total_Sigma;
    outcome.status = lane.cosh_range.met ? ModelStatus::cosh_out_of_range : ModelStatus::ok;
    outcome.cosh_step = lane.cosh_range.step;
    outcome.cosh_argument = lane.cosh_range.argument;
}

}  // namespace

WexTerms evaluate_wex(const ModelInputs& in) noexcept {
    WexTerms t{};
    ModelWorking<double, float> w{};
    run_steps(in, w, t.outcome);
    t.deg_to_rad = model_constants().deg_to_rad;
    t.near_term = w.near_term;
    t.atten_coef = w.atten_coef;
    t.cos_dip = w.cos_dip;
    t.mag_term = w.mag_term;
    t.dist_near = w.dist_near;
    t.dist_far = w.dist_far;
    t.anelastic = w.anelastic;
    t.style_term = w.style_term;
    t.hw_term = w.hw_term;
    t.ln_psa_ref = w.ln_psa_ref;
    t.site_lin_term = w.site_lin_term;
    t.nl_slope = w.nl_slope;
    t.deep_term = w.deep_term;
    t.shallow_term = w.shallow_term;
    t.m_clip = w.m_clip;
    t.sigma_m = w.sigma_m;
    t.sigma_root = w.sigma_root;
    return t;
}

ModelOutcome evaluate_model(const ModelInputs& in) noexcept {
    ModelOutcome o;
    if (in.PeriodIndex < 1 || in.PeriodIndex > coef_rows) [[unlikely]] {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        o.results = ModelResults{nan, nan, nan, nan, nan, nan};
        o.status = ModelStatus::row_out_of_range;
        return o;
    }
    ModelWorking<double, float> unused;  // intermediates nobody reads: the compiler drops them
    run_steps(in, unused, o);
    return o;
}

}  // namespace orvika
