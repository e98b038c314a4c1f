#pragma once
// Logarithm and exponential from + - * / alone, so that the random fields'
// normals are the same bits on every platform and maths library (the page's
// included). Each within a few units of 2^-53, relative.

namespace orvika::fields {

double exact_log(double x) noexcept;  // x > 0 and finite
double exact_exp(double x) noexcept;  // |x| <= 700
double exact_cos(double x) noexcept;  // |x| < 1e6

}  // namespace orvika::fields
