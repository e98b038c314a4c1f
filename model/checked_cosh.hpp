#pragma once
// The hyperbolic cosine as the model uses it: a 32-bit argument and a 32-bit
// result. An argument of magnitude 89.415 or more is beyond the library's range
// and ends the run with a run-time error naming the model step; a NaN argument
// is not out of range and gives NaN.

#include <cmath>

#include "runtime/fl.hpp"

namespace orvika {

// The smallest argument magnitude out of range, a 32-bit value.
inline constexpr float cosh_limit = 89.415f;

// Reports the out-of-range argument of the model step and ends the run.
[[noreturn]] void report_cosh_range(float argument, int step);

// Inline, so the model's hot path pays for one library call and a compare.
inline float checked_cosh(float argument, int step) {
    if (std::fabs(argument) >= cosh_limit) report_cosh_range(argument, step);
    return fl(std::cosh(static_cast<double>(argument)));
}

}  // namespace orvika
