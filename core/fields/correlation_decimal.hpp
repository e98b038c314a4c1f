#pragma once
// The decimal a positive finite float stands for (0.01f lies below 0.01):
// the nearest decimal of fewest significant digits that rounds back to it,
// as a double; NaN for a float not positive or not finite.

namespace orvika::fields {

double correlation_decimal(float value) noexcept;

}  // namespace orvika::fields
