#pragma once
// The spread of ground motion around the model's median: the log-normal
// distribution ln PSA ~ N(ln median, Total_Sigma^2) that the model's
// standard deviation describes.
//
// Contract: pure functions of their arguments, double arithmetic inside, the
// result rounded once to float; no state, no allocation, safe from any
// thread. Each result is within 1 ulp of the float nearest to the exact value
// of its formula at the float arguments. A NaN argument, a median or level not
// above 0, a sigma below 0 or a probability outside (0, 1) gives NaN; a sigma
// of 0 gives the step of a distribution with all its mass at the median.

namespace orvika {

// z with P(Z <= z) = p for the standard normal Z, in double precision
// (Wichura's algorithm AS 241, relative error about 1e-16).
double standard_normal_quantile(double p) noexcept;

// P(Z > z) for the standard normal Z: erfc(z / sqrt 2) / 2.
double standard_normal_upper_tail(double z) noexcept;

// The motion exceeded with probability 1 - p: median x exp(z_p x Total_Sigma)
// (g, or the median's own unit).
float motion_quantile(float median, float Total_Sigma, double p) noexcept;

// (ln level - ln median) / Total_Sigma: how many standard deviations the
// level lies above the median.
float motion_epsilon(float median, float Total_Sigma, float level) noexcept;

// P(motion > level) = Q((ln level - ln median) / Total_Sigma).
float exceedance_probability(float median, float Total_Sigma, float level) noexcept;

}  // namespace orvika
