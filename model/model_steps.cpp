#include "model/model_steps.hpp"

namespace orvika {

namespace {

constexpr std::string_view step_statements[model_step_count] = {
    "in orvika_wex, step 1 (angle factor)",
    "in orvika_wex, step 2 (near-source offset)",
    "in orvika_wex, step 3 (attenuation coefficient)",
    "in orvika_wex, step 4 (dip cosine)",
    "in orvika_wex, step 5 (magnitude term)",
    "in orvika_wex, step 6 (near distance term)",
    "in orvika_wex, step 7 (far distance term)",
    "in orvika_wex, step 8 (anelastic term)",
    "in orvika_wex, step 9 (style and depth term)",
    "in orvika_wex, step 10 (hanging-wall term)",
    "in orvika_wex, step 11 (reference-rock logarithm)",
    "in orvika_wex, step 12 (linear site term)",
    "in orvika_wex, step 13 (nonlinear slope)",
    "in orvika_wex, step 14 (deep-sediment term)",
    "in orvika_wex, step 15 (shallow-sediment term)",
    "in orvika_wex, step 16 (reference-rock median)",
    "in orvika_wex, step 17 (site median)",
    "in orvika_wex, step 18 (nonlinear slope at the reference motion)",
    "in orvika_wex, step 19 (clipped magnitude)",
    "in orvika_wex, step 20 (between-event deviation)",
    "in orvika_wex, step 21 (within-event factor)",
    "in orvika_wex, step 22 (within-event deviation)",
    "in orvika_wex, step 23 (total deviation)",
};

constexpr std::string_view driver_call = "called from the driver, computing a scenario's results";

}  // namespace

std::string_view model_step_statement(int step) noexcept { return step_statements[step - 1]; }

Place model_step_place(int step) noexcept {
    return Place{.statement = model_step_statement(step), .call = driver_call};
}

}  // namespace orvika
