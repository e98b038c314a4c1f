#include "report/log_axis.hpp"

#include <cmath>
#include <cstddef>

namespace orvika::report {

// Up to 10^22 every product is exact (a power of ten below 2^53 times a
// power of two) and the reciprocal one correctly rounded division; beyond,
// each further decade is one more product rounded.
double power_of_ten(int k) {
    const int n = k < 0 ? -k : k;
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= 10.0;
    return k < 0 ? 1.0 / p : p;
}

DecadeRange decade_range(double min, double max) {
    // log10 may land a hair off a whole decade; the loops settle it exactly.
    int low = static_cast<int>(std::floor(std::log10(min)));
    while (power_of_ten(low) > min) --low;
    while (power_of_ten(low + 1) <= min) ++low;
    int high = static_cast<int>(std::ceil(std::log10(max)));
    while (power_of_ten(high) < max) ++high;
    while (power_of_ten(high - 1) >= max) --high;
    if (high <= low) high = low + 1;
    return {low, high};
}

std::string decade_label(int k) {
    if (k > 6 || k < -6) return "1e" + std::to_string(k);
    // Built by appending: g++ 12 warns falsely on "literal" + std::string&&.
    std::string label = k >= 0 ? "1" : "0.";
    label.append(static_cast<std::size_t>(k >= 0 ? k : -k - 1), '0');
    if (k < 0) label += '1';
    return label;
}

std::string axis_decade_label(int k, DecadeRange range) {
    const bool plain = range.low >= -6 && range.high <= 6;
    return plain ? decade_label(k) : "1e" + std::to_string(k);
}

}  // namespace orvika::report
