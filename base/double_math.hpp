#pragma once
// The maths functions of the model and the checks, each taking and giving a
// double. A float argument is widened on the way in, so a call can never
// resolve to the float overload of <cmath>: `std::log(fl(x))` silently takes
// the logarithm in single precision, `in_double::ln(fl(x))` cannot. Every
// result is the double one; round it with fl() where a step says so.

#include <cmath>

namespace orvika::in_double {

inline double ln(double x) noexcept { return std::log(x); }
inline double exp(double x) noexcept { return std::exp(x); }
inline double sqrt(double x) noexcept { return std::sqrt(x); }
inline double cos(double x) noexcept { return std::cos(x); }
inline double cosh(double x) noexcept { return std::cosh(x); }
inline double tanh(double x) noexcept { return std::tanh(x); }
inline double atan(double x) noexcept { return std::atan(x); }

}  // namespace orvika::in_double
