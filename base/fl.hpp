#pragma once
// fl(x): a double rounded to the nearest 32-bit float, ties to even; a magnitude
// beyond the float range becomes an infinity of the same sign. Every place where
// a value is narrowed to 32 bits goes through here, so each rounding is visible.

namespace orvika {

constexpr float fl(double x) noexcept { return static_cast<float>(x); }

}  // namespace orvika
