#pragma once
// format_fixed: a 32-bit float as a fixed-point field of width w (>= 1) with d
// (>= 0) decimals, right-justified, exactly w characters written to out. A
// number that does not fit fills the field with asterisks; Inf and NaN are
// written as text at the left. Rounds half away from zero on the value as
// computed in double precision, with a carry that also rounds up values just
// below the half-way point; digits beyond the ninth significant one are 0.
// No allocation: it is the hot path of every report line.

namespace orvika {

void format_fixed(float v, int w, int d, char* out) noexcept;

}  // namespace orvika
