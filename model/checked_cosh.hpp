#pragma once
// The hyperbolic cosine as the model uses it: a 32-bit argument and a 32-bit
// result. An argument of magnitude 89.415 or more is beyond the library's
// range: checked_cosh notes the first such argument and its step and goes on
// (the caller decides what the run does with it); a NaN argument is not out of
// range and gives NaN.

#include <cmath>

#include "base/double_math.hpp"
#include "model/model_steps.hpp"
#include "base/fl.hpp"

namespace orvika {

// The smallest argument magnitude out of range, a 32-bit value.
inline constexpr float cosh_limit = 89.415f;

// The first out-of-range argument met, in step order; `met` false while none.
struct CoshRange {
    bool met = false;
    ModelStep step = ModelStep::angle_factor;
    float argument = 0.0f;
};

// The cosine without the range check, for arguments known to lie inside it.
inline float model_cosh(float argument) noexcept { return fl(in_double::cosh(argument)); }

// Inline, so the model's hot path pays for one library call and a compare.
inline float checked_cosh(float argument, ModelStep step, CoshRange& first) noexcept {
    if (std::fabs(static_cast<double>(argument)) >= static_cast<double>(cosh_limit)) [[unlikely]] {
        if (!first.met) first = CoshRange{true, step, argument};
    }
    return model_cosh(argument);
}

}  // namespace orvika
