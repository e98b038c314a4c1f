// The uniform hazard level: where a curve's annual rate is 1 / R.

#include <cmath>
#include <limits>

#include <orvika/hazard.hpp>

namespace orvika {

double uniform_hazard_level(std::span<const double> levels, std::span<const double> rates,
                            double return_period) noexcept {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t n = levels.size() < rates.size() ? levels.size() : rates.size();
    if (!(return_period > 0.0)) return nan;
    const double target = 1.0 / return_period;
    for (std::size_t j = 0; j < n; ++j) {
        if (rates[j] == target) return levels[j];
        if (j + 1 == n) break;
        const double above = rates[j], below = rates[j + 1];
        // The first pair that brackets the rate, both ends above 0 so that
        // their logarithms are there to interpolate.
        if (above > target && below < target && below > 0.0) {
            const double t = (std::log(target) - std::log(above)) / (std::log(below) - std::log(above));
            const double ln_y = std::log(levels[j]) + t * (std::log(levels[j + 1]) - std::log(levels[j]));
            return std::exp(ln_y);
        }
    }
    return nan;
}

}  // namespace orvika
