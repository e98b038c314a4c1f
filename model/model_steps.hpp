#pragma once
// Where in the model a run-time error arose: the text naming each step of
// orvika_wex, for the location lines of the error report, and the driver's call
// that entered the routine.

#include <string_view>

#include "runtime/place.hpp"

namespace orvika {

inline constexpr int model_step_count = 23;

// "in orvika_wex, step N (what it computes)" for step 1 to 23.
std::string_view model_step_statement(int step) noexcept;

// The place of a failing statement in step 1 to 23, entered from the driver.
Place model_step_place(int step) noexcept;

}  // namespace orvika
