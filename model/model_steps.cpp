/*
 * Turns a model step into the text an error report shows for it: a statement naming the step and a
 * fixed line for the driver's call. The place is put together from the statement lookup, which
 * indexes a constant table by step number. Compile-time checks on the table's length and order let
 * that lookup go without a search.
 */
#include "model/model_steps.hpp"

namespace orvika {

namespace {

// The step is kept beside its text for the compile-time order check; the lookup reads the
// statement alone.
struct StepText {
    ModelStep step;
    std::string_view statement;
};

// Each text stands beside the step it names, so no text can slip to another
// step's number; the check below holds the table in step order.
constexpr StepText step_texts[] = {
    {ModelStep::angle_factor, "in orvika_wex, step 1 (angle factor)"},
    {ModelStep::near_source_offset, "in orvika_wex, step 2 (near-source offset)"},
    {ModelStep::attenuation_coefficient, "in orvika_wex, step 3 (attenuation coefficient)"},
    {ModelStep::dip_cosine, "in orvika_wex, step 4 (dip cosine)"},
    {ModelStep::magnitude_term, "in orvika_wex, step 5 (magnitude term)"},
    {ModelStep::near_distance_term, "in orvika_wex, step 6 (near distance term)"},
    {ModelStep::far_distance_term, "in orvika_wex, step 7 (far distance term)"},
    {ModelStep::anelastic_term, "in orvika_wex, step 8 (anelastic term)"},
    {ModelStep::style_and_depth_term, "in orvika_wex, step 9 (style and depth term)"},
    {ModelStep::hanging_wall_term, "in orvika_wex, step 10 (hanging-wall term)"},
    {ModelStep::reference_rock_logarithm, "in orvika_wex, step 11 (reference-rock logarithm)"},
    {ModelStep::linear_site_term, "in orvika_wex, step 12 (linear site term)"},
    {ModelStep::nonlinear_slope, "in orvika_wex, step 13 (nonlinear slope)"},
    {ModelStep::deep_sediment_term, "in orvika_wex, step 14 (deep-sediment term)"},
    {ModelStep::shallow_sediment_term, "in orvika_wex, step 15 (shallow-sediment term)"},
    {ModelStep::reference_rock_median, "in orvika_wex, step 16 (reference-rock median)"},
    {ModelStep::site_median, "in orvika_wex, step 17 (site median)"},
    {ModelStep::nonlinear_slope_at_reference,
     "in orvika_wex, step 18 (nonlinear slope at the reference motion)"},
    {ModelStep::clipped_magnitude, "in orvika_wex, step 19 (clipped magnitude)"},
    {ModelStep::between_event_deviation, "in orvika_wex, step 20 (between-event deviation)"},
    {ModelStep::within_event_factor, "in orvika_wex, step 21 (within-event factor)"},
    {ModelStep::within_event_deviation, "in orvika_wex, step 22 (within-event deviation)"},
    {ModelStep::total_deviation, "in orvika_wex, step 23 (total deviation)"},
};
// The order check visits model_step_count entries, so without this a longer table would leave its
// extra rows unchecked.
static_assert(std::size(step_texts) == model_step_count);

// True when the entry at index i has step value i + 1: dip_cosine, at index 3, must be 4. A
// swapped or repeated entry stops the build.
constexpr bool in_step_order() {
    for (int i = 0; i < model_step_count; ++i) {
        if (static_cast<int>(step_texts[i].step) != i + 1) return false;
    }
    return true;
}
static_assert(in_step_order());

constexpr std::string_view driver_call = "called from the driver, computing a scenario's results";

}  // namespace

// The step must lie in 1 to model_step_count, as the index is not checked: step 1 reads entry 0.
// The view refers to a string literal, so it stays valid for the whole run.
std::string_view model_step_statement(ModelStep step) noexcept {
    return step_texts[static_cast<int>(step) - 1].statement;
}

Place model_step_place(ModelStep step) noexcept {
    return Place{.statement = model_step_statement(step), .call = driver_call};
}

}  // namespace orvika
