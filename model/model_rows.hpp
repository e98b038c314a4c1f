#pragma once
// The model's constants and, for each row of the coefficient table, its
// coefficients widened to double with the terms the steps take from the row
// alone. The scalar steps and the vector kernels read the very same doubles,
// so both start every step from the same bits.

#include <cstdint>

#include "model/coefficient_table.hpp"

namespace orvika {

// Each constant is its 32-bit value, held as a double so that no operation
// on it can fall back to float arithmetic.
namespace model_constant {
inline constexpr double one_over_180 = 0.0055555557f;    // the float nearest 1/180
inline constexpr double m_ref = 6.0f;                    // magnitude term
inline constexpr double ztor_ref = 4.0f;                 // depth term
inline constexpr double hw_rrup_offset = 0.001f;         // hanging-wall divisor
inline constexpr double one_over_1130 = 0.00088495575f;  // the float nearest 1/1130
inline constexpr double vs30_limit = 1130.0f;            // nonlinear slope
inline constexpr double vs30_ref = 360.0f;
inline constexpr double vs30_span = 770.0f;              // vs30_limit - vs30_ref
inline constexpr double z1_shallow = 15.0f;              // shallow-sediment term
inline constexpr double z1_shallow_span = 300.0f;        // keeps that cosh argument at or below 45
inline constexpr double shallow_rate = 0.15f;
inline constexpr double m_low = 5.0f;                    // magnitude range of the deviations
inline constexpr double m_high = 7.0f;
inline constexpr double half = 0.5f;
inline constexpr double fvs0_weight = 0.7f;
inline constexpr double one = 1.0f;
}  // namespace model_constant

// One row's coefficients, widened to double, and the terms the equations take
// from the row alone. Each of those is worked out once, by the very expression
// of the step that uses it, so it is the same double the step would make for
// any scenario; a step whose clamp holds at its bound takes its whole value
// from here.
struct ModelRow {
    double ref_const, rv_coef, nm_coef, mag_slope, mag_slope_small, mag_bend_rate, mag_bend,
        geo_spread, geo_spread_far, spread_knee, near_amp, near_rate, near_mag, ztor_coef,
        hw_amp, hw_scale, atten_rate, atten_extra, atten_mag, site_lin, nl_amp, nl_rate, nl_ref,
        deep_amp, deep_rate, deep_z1, shallow_amp, tau_m5, tau_m7, sigma_m5, sigma_m7, sigma_fvs;
    double bend_slope = 0;          // step 5: (mag_slope - mag_slope_small) / mag_bend_rate
    double far_slope = 0;           // step 7: geo_spread_far - geo_spread
    double knee_squared = 0;        // step 7: spread_knee * spread_knee
    double exp_limit = 0;           // step 13: the exponential at the V_S30 limit
    double deep_term_at_onset = 0;  // step 14 with Z1 at or below deep_z1
    double shallow_term_low = 0;    // step 15 with Z1 at or below 15
    double shallow_term_high = 0;   // step 15 with Z1 - 15 above 300
    double tau_slope = 0;           // step 20: (tau_m7 - tau_m5) * 0.5
    double sigma_slope = 0;         // step 21: (sigma_m7 - sigma_m5) * 0.5
};

// Every row, and the angle factor of step 1.
struct ModelConstants {
    double deg_to_rad;
    ModelRow row[coef_rows];
};

// Made on the first call (the caller's rounding mode is round-to-nearest by
// then), the same object for every thread afterwards.
const ModelConstants& model_constants() noexcept;

}  // namespace orvika
