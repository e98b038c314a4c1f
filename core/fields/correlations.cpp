// The correlation models of the scatter: across periods (Baker and Jayaram
// 2008) and across sites (Jayaram and Baker 2009). Their maths is the core's
// own, so that a field's bits are the same on every platform.

#include <orvika/fields.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <vector>

#include "core/fields/correlation_decimal.hpp"
#include "core/fields/exact_maths.hpp"

namespace orvika {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = 3.14159265358979323846;

bool in_range(double T) noexcept { return T >= 0.01 && T <= 10.0; }

// digits x 10^exponent as the double nearest it: both exact below 10^22,
// so one rounding.
double decimal_value(double digits, int exponent) noexcept {
    double scale = 1.0;
    for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) scale *= 10.0;
    return exponent < 0 ? digits / scale : digits * scale;
}

}  // namespace

// printf gives the digits and the exponent alone, so the locale's decimal
// point does not matter.
double fields::correlation_decimal(float value) noexcept {
    if (!(value > 0.0f) || std::isinf(value)) return nan;
    for (int count = 1; count <= 9; ++count) {
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*e", count - 1, static_cast<double>(value));
        double digits = 0.0;
        const char* c = printed;
        for (; *c != '\0' && *c != 'e'; ++c)
            if (*c >= '0' && *c <= '9') digits = digits * 10.0 + (*c - '0');
        const int exponent = *c == 'e' ? std::atoi(c + 1) : 0;
        const double T = decimal_value(digits, exponent - (count - 1));
        if (static_cast<float>(T) == value) return T;
    }
    return static_cast<double>(value);
}

double period_correlation(double T1, double T2) noexcept {
    if (!in_range(T1) || !in_range(T2)) return nan;
    // In double C1(T, T) is 1 - 1e-16: a period with itself is 1 exactly.
    if (T1 == T2) return 1.0;
    const double T_min = std::min(T1, T2), T_max = std::max(T1, T2);
    const double C1 = 1.0 - fields::exact_cos(pi / 2.0 - 0.366 * fields::exact_log(T_max / std::max(T_min, 0.109)));
    const double C2 = T_max < 0.2 ? 1.0 - 0.105 * (1.0 - 1.0 / (1.0 + fields::exact_exp(100.0 * T_max - 5.0))) *
                                              (T_max - T_min) / (T_max - 0.0099)
                                  : 0.0;
    const double C3 = T_max < 0.109 ? C2 : C1;
    const double C4 = C1 + 0.5 * (std::sqrt(C3) - C3) * (1.0 + fields::exact_cos(pi * T_min / 0.109));
    if (T_max < 0.109) return C2;
    if (T_min > 0.109) return C1;
    if (T_max < 0.2) return std::min(C2, C4);
    return C4;
}

double spatial_range(double T, bool vs30_clustered) noexcept {
    if (!(T >= 0.0)) return nan;
    if (T < 1.0) return vs30_clustered ? 40.7 - 15.0 * T : 8.5 + 17.2 * T;
    return 22.0 + 3.7 * T;
}

double spatial_correlation(double h, double T, bool vs30_clustered) noexcept {
    const double b = spatial_range(T, vs30_clustered);
    if (!(h >= 0.0) || std::isnan(b)) return nan;
    if (std::isinf(h)) return 0.0;
    return fields::exact_exp(-3.0 * h / b);
}

double correlation_period(float PERIOD) noexcept {
    if (PERIOD == -1.0f) return 0.01;
    if (!(PERIOD > 0.0f) || std::isinf(PERIOD)) return nan;
    const double T = fields::correlation_decimal(PERIOD);
    return in_range(T) ? T : nan;
}

}  // namespace orvika
