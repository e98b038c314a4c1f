#pragma once
// The hyperbolic cosine as the model uses it: a 32-bit argument and a 32-bit
// result. An argument of magnitude 89.415 or more is beyond the library's range
// and ends the run with a run-time error naming the model step; a NaN argument
// is not out of range and gives NaN.

namespace orvika {

// The smallest argument magnitude out of range, a 32-bit value.
inline constexpr float cosh_limit = 89.415f;

float checked_cosh(float argument, int step);

}  // namespace orvika
