#pragma once
// Whole decades for a log axis: the smallest range 10^low .. 10^high, with
// high > low, that holds every value drawn on it.

#include <string>

namespace orvika::report {

struct DecadeRange {
    int low = 0;
    int high = 1;
};

// 10^k for |k| up to 22 as the double nearest to it, the same double a
// decimal reader makes of "0.01" or "100", so that a value on a decade is not
// pushed past it. Further out each decade is one more product by 10, rounded
// (for negative k, the reciprocal of that).
double power_of_ten(int k);

// min and max are positive and finite, min <= max.
DecadeRange decade_range(double min, double max);

// "0.001", "0.1", "1", "100"; beyond six places, "1e-7" and "1e7".
std::string decade_label(int k);

// The label of decade k on an axis over `range`, every label of one axis in
// one form: decade_label's decimals while every decade of the range has one,
// else "1e-5" .. "1e-7" throughout, so that no axis mixes the two.
std::string axis_decade_label(int k, DecadeRange range);

}  // namespace orvika::report
