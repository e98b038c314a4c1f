#include <orvika/motion_stats.hpp>

#include <cmath>
#include <limits>

#include "base/fl.hpp"

namespace orvika {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double polynomial(const double (&c)[8], double x) noexcept {
    double sum = c[7];
    for (int i = 6; i >= 0; --i) sum = sum * x + c[i];
    return sum;
}

// AS 241 (PPND16): rational approximations on |p - 1/2| <= 0.425, then in
// r = sqrt(-ln min(p, 1 - p)) on r <= 5 and beyond.
constexpr double central_num[8] = {3.3871328727963666080e0, 1.3314166789178437745e2,
                                   1.9715909503065514427e3, 1.3731693765509461125e4,
                                   4.5921953931549871457e4, 6.7265770927008700853e4,
                                   3.3430575583588128105e4, 2.5090809287301226727e3};
constexpr double central_den[8] = {1.0, 4.2313330701600911252e1, 6.8718700749205790830e2,
                                   5.3941960214247511077e3, 2.1213794301586595867e4,
                                   3.9307895800092710610e4, 2.8729085735721942674e4,
                                   5.2264952788528545610e3};
constexpr double near_num[8] = {1.42343711074968357734e0, 4.63033784615654529590e0,
                                5.76949722146069140550e0, 3.64784832476320460504e0,
                                1.27045825245236838258e0, 2.41780725177450611770e-1,
                                2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double near_den[8] = {1.0, 2.05319162663775882187e0, 1.67638483018380384940e0,
                                6.89767334985100004550e-1, 1.48103976427480074590e-1,
                                1.51986665636164571966e-2, 5.47593808499534494600e-4,
                                1.05075007164441684324e-9};
constexpr double far_num[8] = {6.65790464350110377720e0, 5.46378491116411436990e0,
                               1.78482653991729133580e0, 2.96560571828504891230e-1,
                               2.65321895265761230930e-2, 1.24266094738807843860e-3,
                               2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double far_den[8] = {1.0, 5.99832206555887937690e-1, 1.36929880922735805310e-1,
                               1.48753612908506148525e-2, 7.86869131145613259100e-4,
                               1.84631831751005468180e-5, 1.42151175831644588870e-7,
                               2.04426310338993978564e-15};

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
        const double r = 0.180625 - q * q;
        return q * polynomial(central_num, r) / polynomial(central_den, r);
    }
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
    if (Total_Sigma == 0.0f) return fl(lift < 0.0 ? 1.0 : 0.0);
    return fl(standard_normal_upper_tail(lift / static_cast<double>(Total_Sigma)));
}

}  // namespace orvika
