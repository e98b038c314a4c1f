#pragma once
// The ground-motion model for one scenario and one row of the coefficient
// table, as a value: the 13 inputs in, the six results and a status out.
//
// Contract: evaluate_model never ends the process, writes nowhere and keeps
// no state, so any number of threads may call it at once. Every input and
// result is a 32-bit float; the arithmetic between them is double precision,
// rounded to float where the model says, so the results are the same bits on
// every machine with the same maths library, as long as the caller's rounding
// mode is round-to-nearest (the default). PeriodIndex is the row of the
// coefficient table, 1 to 24, as find_period (orvika/period.hpp) gives it.
//
// A PeriodIndex outside 1 to 24 gives the status row_out_of_range and every
// result a NaN, with no step run. The model's own failure is the hyperbolic
// cosine's range (|argument| >= 89.415): the status then names the first
// step, in step order, whose argument was out of range, and that argument;
// the results are then not meaningful.

#include <cstdint>
#include <string_view>

namespace orvika {

// The model's 23 steps, numbered as the error texts number them.
enum class ModelStep : std::int32_t {
    angle_factor = 1,
    near_source_offset,
    attenuation_coefficient,
    dip_cosine,
    magnitude_term,
    near_distance_term,
    far_distance_term,
    anelastic_term,
    style_and_depth_term,
    hanging_wall_term,
    reference_rock_logarithm,
    linear_site_term,
    nonlinear_slope,
    deep_sediment_term,
    shallow_sediment_term,
    reference_rock_median,
    site_median,
    nonlinear_slope_at_reference,
    clipped_magnitude,
    between_event_deviation,
    within_event_factor,
    within_event_deviation,
    total_deviation,
};

inline constexpr int model_step_count = 23;
static_assert(static_cast<int>(ModelStep::total_deviation) == model_step_count);

// "in orvika_wex, step N (what it computes)".
std::string_view model_step_statement(ModelStep step) noexcept;

// The 13 inputs, in the model routine's argument order.
struct ModelInputs {
    std::int32_t PeriodIndex = 1;  // row of the coefficient table, 1 to 24
    float M = 0.0f, R_Rup = 0.0f, R_JB = 0.0f, R_x = 0.0f, V_S30 = 0.0f, F_VS0 = 0.0f,
          F_VS = 0.0f, Z1 = 0.0f, DIP = 0.0f, Z_TOR = 0.0f, F_RV = 0.0f, F_NM = 0.0f;
};

// The six results: the median pseudo-spectral acceleration on reference rock
// and at the site (g; for the codes -1 and -2 the model's own units), the
// slope of the nonlinear site response at the reference motion, and the
// between-event, within-event and total standard deviations of ln PSA.
struct ModelResults {
    float PSA_Ref = 0.0f;
    float PSA = 0.0f;
    float NL0 = 0.0f;
    float Tau = 0.0f;
    float Sigma_N0 = 0.0f;
    float Total_Sigma = 0.0f;
};

enum class ModelStatus : std::uint8_t { ok, cosh_out_of_range, row_out_of_range };

struct ModelOutcome {
    ModelResults results;
    ModelStatus status = ModelStatus::ok;
    ModelStep cosh_step = ModelStep::angle_factor;  // cosh_out_of_range only
    float cosh_argument = 0.0f;                     // cosh_out_of_range only
};

ModelOutcome evaluate_model(const ModelInputs& in) noexcept;

}  // namespace orvika
