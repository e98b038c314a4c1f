#pragma once
// The model's clamps. Each has one fixed comparison, so they differ only for a
// NaN: at_least drops a NaN (the comparison fails and the bound is taken),
// at_most keeps it. At the bound itself both return the bound's value.

namespace orvika {

// max(x, c): x when x > c, otherwise c.
constexpr double at_least(double x, double c) noexcept { return x > c ? x : c; }

// min(x, c): c when x > c, otherwise x.
constexpr double at_most(double x, double c) noexcept { return x > c ? c : x; }

}  // namespace orvika
