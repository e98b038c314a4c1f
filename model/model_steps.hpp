#pragma once
// Where in the model a run-time error arose: the step's place for the
// location lines of an error report, with the driver's call that entered the
// model routine as its second line.

#include <orvika/model.hpp>
#include <orvika/place.hpp>

namespace orvika {

Place model_step_place(ModelStep step) noexcept;

}  // namespace orvika
