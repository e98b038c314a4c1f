#pragma once
// The steps of orvika_wex by name, and where in the model a run-time error
// arose: the text naming each step, for the location lines of the error
// report, and the driver's call that entered the routine.

#include <string_view>

#include "runtime/place.hpp"

namespace orvika {

// Numbered as the model's steps are: the number is the one the texts show.
enum class ModelStep {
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

// The place of a failing statement in a step, entered from the driver.
Place model_step_place(ModelStep step) noexcept;

}  // namespace orvika
