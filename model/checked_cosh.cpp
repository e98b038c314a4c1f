/*
 * Reports a cosh range error with the argument and its model step's place.
 */
#include "model/checked_cosh.hpp"

#include "model/model_steps.hpp"
#include "runtime/error_report.hpp"

namespace orvika {

void report_cosh_range(float argument, int step) {
    // The range is not tested here; any argument passed is reported.
    report_error(ErrorCode::cosh_range, ErrorDetail{.value = argument}, model_step_place(step));
}

}  // namespace orvika
