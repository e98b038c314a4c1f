#include "model/checked_cosh.hpp"

#include <cmath>

#include "model/model_steps.hpp"
#include "runtime/error_report.hpp"
#include "runtime/fl.hpp"

namespace orvika {

float checked_cosh(float argument, int step) {
    if (std::fabs(argument) >= cosh_limit) {
        report_error(ErrorCode::cosh_range, ErrorDetail{.value = argument},
                     model_step_place(step));
    }
    return fl(std::cosh(static_cast<double>(argument)));
}

}  // namespace orvika
