/*
 * Builds the table that both the scalar steps and the vector kernels read. make_row widens one
 * row's coefficients and derives the terms that need no scenario input; make_constants gathers the
 * rows with the angle factor. model_constants runs that work once, on its first call, and hands
 * out the same read-only object from then on.
 */
#include "model/model_rows.hpp"

#include "model/checked_cosh.hpp"
#include "base/double_math.hpp"
#include "base/fl.hpp"

namespace orvika {

namespace {

using namespace model_constant;

// pi as a 32-bit float: 4 times the rounded arctangent of 1 (the product is exact).
double pi_f() { return 4.0 * static_cast<double>(fl(in_double::atan(1.0))); }

ModelRow make_row(std::int32_t i) {
    auto c = [i](int k) { return static_cast<double>(coefficient(k, i)); };
    namespace col = column;
    // Filled by position, and each field is a double: an order unlike ModelRow's declaration would
    // still compile. The derived fields start at 0 and are set below.
    ModelRow r{c(col::ref_const),   c(col::rv_coef),        c(col::nm_coef),
               c(col::mag_slope),   c(col::mag_slope_small), c(col::mag_bend_rate),
               c(col::mag_bend),    c(col::geo_spread),     c(col::geo_spread_far),
               c(col::spread_knee), c(col::near_amp),       c(col::near_rate),
               c(col::near_mag),    c(col::ztor_coef),      c(col::hw_amp),
               c(col::hw_scale),    c(col::atten_rate),     c(col::atten_extra),
               c(col::atten_mag),   c(col::site_lin),       c(col::nl_amp),
               c(col::nl_rate),     c(col::nl_ref),         c(col::deep_amp),
               c(col::deep_rate),   c(col::deep_z1),        c(col::shallow_amp),
               c(col::tau_m5),      c(col::tau_m7),         c(col::sigma_m5),
               c(col::sigma_m7),    c(col::sigma_fvs)};
    r.bend_slope = (r.mag_slope - r.mag_slope_small) / r.mag_bend_rate;
    r.far_slope = r.geo_spread_far - r.geo_spread;
    r.knee_squared = r.spread_knee * r.spread_knee;
    r.exp_limit = fl(in_double::exp(r.nl_rate * vs30_span));
    // The argument is 0 and cosh is 1, so this is a zero carrying deep_amp's sign.
    r.deep_term_at_onset = (one - one / model_cosh(fl(r.deep_rate * 0.0))) * r.deep_amp;
    r.shallow_term_low = r.shallow_amp / model_cosh(fl(0.0 * shallow_rate));
    // The argument is about 45 and cosh about 1.7e19: tiny, but not 0.
    r.shallow_term_high = r.shallow_amp / model_cosh(fl(z1_shallow_span * shallow_rate));
    // Half, because the clipped magnitude runs from 5 to 7, two units.
    r.tau_slope = (r.tau_m7 - r.tau_m5) * half;
    r.sigma_slope = (r.sigma_m7 - r.sigma_m5) * half;
    return r;
}

ModelConstants make_constants() {
    ModelConstants k{};
    k.deg_to_rad = pi_f() * one_over_180;
    // Table rows count from 1, the array from 0.
    for (std::int32_t i = 1; i <= coef_rows; ++i) k.row[i - 1] = make_row(i);
    return k;
}

}  // namespace

const ModelConstants& model_constants() noexcept {
    static const ModelConstants k = make_constants();
    return k;
}

}  // namespace orvika
