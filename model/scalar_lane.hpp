#pragma once
// The scalar lane of the model's body: one scenario, its maths the C
// library's double functions, each rounding a plain fl(). Its instantiation
// of model_steps is the reference and the record step's model; a cosh
// argument out of range is noted (the first in step order) and the steps go
// on, so the caller decides what the run does with it.

#include "base/clamps.hpp"
#include "base/double_math.hpp"
#include "base/fl.hpp"
#include "model/checked_cosh.hpp"
#include "model/model_body.hpp"

namespace orvika {

struct ScalarLane {
    using D = double;
    using F = float;
    using Mask = bool;

    CoshRange cosh_range;

    static constexpr bool every() noexcept { return true; }
    static constexpr double splat(double x) noexcept { return x; }
    static constexpr double widen(float f) noexcept { return f; }
    static constexpr float narrow(double d) noexcept { return fl(d); }
    static constexpr bool negate(bool m) noexcept { return !m; }
    static constexpr bool any(bool m) noexcept { return m; }
    static constexpr double select(bool m, double a, double b) noexcept { return m ? a : b; }
    static constexpr double at_least(double x, double c) noexcept { return orvika::at_least(x, c); }
    static constexpr double at_most(double x, double c) noexcept { return orvika::at_most(x, c); }

    static double exp(double x) noexcept { return in_double::exp(x); }
    static double ln(double x) noexcept { return in_double::ln(x); }
    static double cos(double x) noexcept { return in_double::cos(x); }
    static double sqrt(double x) noexcept { return in_double::sqrt(x); }

    static float rounded(double y, MathsSite, bool) noexcept { return fl(y); }
    float cosh(float argument, ModelStep step, MathsSite, bool) noexcept {
        return checked_cosh(argument, step, cosh_range);
    }
    static double hanging_wall_tanh(double x, bool) noexcept { return in_double::tanh(x); }
    // The scalar sum is the reference: nothing to check.
    static void check_sum(double, const SumTerms<double>&, double, bool, bool) noexcept {}
};

}  // namespace orvika
