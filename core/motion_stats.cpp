/*
 * Computes statistics of a lognormal motion from its median and the standard deviation of its
 * logarithm: the value at a probability, a level's distance in deviations, and the chance of
 * exceeding a level. The work is done in double and passed through fl on return, and input outside
 * the domain gives NaN.
 */
#include <orvika/motion_stats.hpp>

#include <cmath>
#include <limits>

#include "base/fl.hpp"
#include "core/as241_coefficients.hpp"

namespace orvika {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using namespace as241;

// ln(level / median) from the double quotient of the two floats: its one
// rounding costs 2^-53 in the ratio, so even a level one float step from the
// median keeps about 30 bits of its logarithm, where the difference of two
// logarithms would keep fewer.
double log_ratio(float level, float median) noexcept {
    return std::log(static_cast<double>(level) / static_cast<double>(median));
}

}  // namespace

double standard_normal_quantile(double p) noexcept {
    if (!(p > 0.0 && p < 1.0)) return nan;
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.425) {
        // 0.180625 is 0.425 squared, so r runs from 0 at the edge of this branch to 0.180625 at
        // the median; p = 0.9 has q = 0.4 and r = 0.020625.
        const double r = 0.180625 - q * q;
        return q * polynomial(central_num, r) / polynomial(central_den, r);
    }
    // Works from the smaller tail and restores the sign at the end: p = 0.01 gives r of about
    // 2.146, then 0.546 after the shift, and a negative z.
    double r = std::sqrt(-std::log(q < 0.0 ? p : 1.0 - p));
    double z;
    if (r <= 5.0) {
        r -= 1.6;
        z = polynomial(near_num, r) / polynomial(near_den, r);
    } else {
        r -= 5.0;
        z = polynomial(far_num, r) / polynomial(far_den, r);
    }
    return q < 0.0 ? -z : z;
}

double standard_normal_upper_tail(double z) noexcept {
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

float motion_quantile(float median, float Total_Sigma, double p) noexcept {
    // The comparisons are negated so that a NaN argument fails them too.
    if (!(median > 0.0f) || !(Total_Sigma >= 0.0f) || !(p > 0.0 && p < 1.0)) return fl(nan);
    const double z = standard_normal_quantile(p);
    return fl(static_cast<double>(median) * std::exp(z * static_cast<double>(Total_Sigma)));
}

float motion_epsilon(float median, float Total_Sigma, float level) noexcept {
    if (!(median > 0.0f) || !(Total_Sigma >= 0.0f) || !(level > 0.0f)) return fl(nan);
    const double lift = log_ratio(level, median);
    if (Total_Sigma == 0.0f) {
        if (lift == 0.0) return fl(nan);
        return fl(lift > 0.0 ? std::numeric_limits<double>::infinity()
                             : -std::numeric_limits<double>::infinity());
    }
    return fl(lift / static_cast<double>(Total_Sigma));
}

float exceedance_probability(float median, float Total_Sigma, float level) noexcept {
    if (!(median > 0.0f) || !(Total_Sigma >= 0.0f) || !(level > 0.0f)) return fl(nan);
    const double lift = log_ratio(level, median);
    // With no spread the motion equals its median, so a level equal to it counts as not exceeded
    // and gives 0.
    if (Total_Sigma == 0.0f) return fl(lift < 0.0 ? 1.0 : 0.0);
    return fl(standard_normal_upper_tail(lift / static_cast<double>(Total_Sigma)));
}

}  // namespace orvika
