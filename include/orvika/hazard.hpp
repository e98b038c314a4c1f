#pragma once
// Hazard from one fault: the annual rate at which each level of motion is
// exceeded at a site, summed over every rupture the fault can produce, every
// magnitude and the model's scatter; the uniform hazard spectrum and the
// deaggregation.
//
// Contract.
// Magnitudes. A distribution is a list of magnitudes m_k with annual rates
// r_k. The binned ones have n = round((m_max - m_min) / bin_width) bins
// centred at m_min + (k + 1/2) bin_width; the range must be a whole number of
// bins within 1e-9. Truncated exponential: with beta = b ln 10, bin k gets
// rate x (e^(-beta (lo_k - m_min)) - e^(-beta (hi_k - m_min))) /
// (1 - e^(-beta (m_max - m_min))), `rate` being that of M >= m_min (b = 0:
// each bin bin_width / (m_max - m_min) of it). Truncated normal: each bin the
// normal probability of its interval over that of [m_min, m_max].
// balance_moment scales the rates so that sum r_k 10^(1.5 m_k + 9.05) N m a
// year equals rigidity x area x slip rate.
// Floating ruptures. For magnitude m: area A = 10^(m - 4) km2, width W =
// min(sqrt(A / aspect_ratio), FW), length L = min(A / W, FL). Along the
// strike n_s = max(1, ceil((FL - L) / spacing - 1e-9) + 1) positions, evenly
// spaced from the first that starts at the fault's start to the last that
// ends at its end; down the dip n_d over FW - W the same way. A rupture's top
// edge moves along the strike by its offset and, down the dip, horizontally
// at right angles to the strike towards the hanging wall by offset x cos DIP
// and deeper by offset x sin DIP (Z_TOR then rounded once to float). Each
// carries r_k / (n_s n_d). The order is magnitude by magnitude, then down the
// dip, then along the strike.
// Exceedance. For a rupture, a site and a period the record step gives PSA and
// Total_Sigma (its scenario: the magnitude as a float, the source's F_RV and
// F_NM, the rupture's Z_TOR and DIP, the site's V_S30, F_VS and Z1, the
// distances rupture_distances gives); eps(y) = (ln y - ln PSA) / Total_Sigma
// in double. P(Y > y) = Q(eps) = erfc(eps x (1 / sqrt 2)) / 2 untruncated,
// by this library's own erfc (within 1e-14 of the exact one, 0 from 26.5 on,
// the same bits on every CPU's vector path); with a truncation n > 0 it is 1
// for eps <= -n, 0 for eps >= n and otherwise (Q(eps) - Q(n)) / (1 - 2 Q(n));
// with n = 0, 1 where PSA > y and 0 otherwise.
// lambda(y) sums rate x P over the ruptures in their order, so each value has
// the same bits whatever the number of threads. The probability of
// exceedance in T years is 1 - exp(-lambda T).
// Uniform hazard. The level whose lambda is 1 / R, interpolated linearly in
// (ln y, ln lambda) between the two levels that bracket it, both with lambda
// > 0; NaN where the curve does not reach it.
// Deaggregation. Each rupture's contribution c = rate x P at the level goes
// into bins of magnitude, distance and epsilon; the outermost edges given
// stand for -inf and +inf, so the bins hold all of lambda(y). The epsilon bin
// [e1, e2) gets rate x (Q(max(e1, eps(y), -n)) - Q(min(e2, n))) /
// (1 - 2 Q(n)) where the interval is not empty; with n = 0 the whole of c
// goes to the bin holding 0.
// Errors are values: every function here returns what went wrong in words
// (what and why) and never throws, ends the process or keeps state. A
// scenario the record step does not accept fails the call, naming the rupture
// and the site, unless the options ask to skip such scenarios and count them.

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include <orvika/rupture.hpp>
#include <orvika/thread_pool.hpp>

namespace orvika {

// One magnitude of a distribution and its annual rate.
struct MagnitudeRate {
    double M = 0.0;     // the scenario carries fl(M)
    double rate = 0.0;  // events a year
};

struct MagnitudeList {
    std::vector<MagnitudeRate> magnitudes;
    std::string error;  // empty when the list is good
};

MagnitudeList single_magnitude(double M, double rate);
MagnitudeList truncated_exponential(double m_min, double m_max, double b, double rate,
                                    double bin_width = 0.1);
MagnitudeList truncated_normal(double mean, double sigma, double m_min, double m_max, double rate,
                               double bin_width = 0.1);
MagnitudeList tabulated_magnitudes(std::span<const double> magnitudes, std::span<const double> rates);

// The seismic moment of magnitude M, N m: 10^(1.5 M + 9.05).
double seismic_moment(double M) noexcept;

// The list's rates scaled so that the moment released a year matches the
// fault's slip: area km2, slip_rate mm a year, rigidity Pa. The list's own
// rates give only the shape; they must not all be 0.
MagnitudeList balance_moment(MagnitudeList list, double area_km2, double slip_rate_mm,
                             double rigidity = 3e10);

struct FaultSource {
    Rupture fault;  // the whole plane the ruptures float on
    float F_RV = 0.0f;
    float F_NM = 0.0f;
    std::vector<MagnitudeRate> magnitudes;
    double aspect_ratio = 2.0;  // length over width of a rupture that fits
    double spacing = 1.0;       // km between neighbouring positions
};

// What is wrong with a source, in words; empty when nothing is.
std::string fault_source_problem(const FaultSource& source);

struct FloatingRupture {
    float M = 0.0f;
    double rate = 0.0;          // events a year
    Rupture rupture;            // its plane: top-edge start, Z_TOR, length, width
    double along_strike = 0.0;  // km from the fault's start
    double down_dip = 0.0;      // km from the fault's top edge
};

struct FloatingRuptures {
    std::vector<FloatingRupture> ruptures;
    std::string error;
};

FloatingRuptures floating_ruptures(const FaultSource& source);

// The sites: east[i], north[i] km in the fault's plane; V_S30, F_VS and Z1
// each one value a site or one for all (Z1 -999 or NaN: the default).
struct HazardSites {
    std::span<const double> east, north;
    std::span<const float> V_S30, F_VS, Z1;
};

inline constexpr double no_truncation = std::numeric_limits<double>::infinity();

struct HazardOptions {
    double truncation = no_truncation;  // n standard deviations, 0 for none of the scatter
    bool skip_invalid = false;  // skip scenarios the record step refuses, counting them
    unsigned threads = 0;       // 0: one for each usable CPU
    // Where given, the threads beside the caller's are this pool's (no more
    // than it has); otherwise a pool is made for the call.
    ThreadPool* pool = nullptr;
    // Where given, the calling thread asks it between ruptures; true stops
    // the call, which then says so ("stopped") with no values to use.
    bool (*stop_asked)(void* context) = nullptr;
    void* stop_context = nullptr;
};

// What a call found beside its values.
struct HazardTally {
    std::size_t skipped = 0;  // rupture-site-period scenarios skipped (skip_invalid)
    std::string error;        // empty when the call succeeded
    bool stopped = false;     // stop_asked said so
};

// The curves into `rate`, sites x periods x levels values in that order
// (site-major), annual rates. Levels strictly increasing and above 0, in the
// unit of the period's results.
HazardTally hazard_curves(const FaultSource& source, const HazardSites& sites,
                          std::span<const float> periods, std::span<const double> levels,
                          const HazardOptions& options, std::span<double> rate);

struct HazardCurves {
    std::size_t sites = 0, periods = 0, levels = 0;
    std::vector<double> rate;  // [site][period][level], 1/yr
    HazardTally tally;
};

HazardCurves hazard_curves(const FaultSource& source, const HazardSites& sites,
                           std::span<const float> periods, std::span<const double> levels,
                           const HazardOptions& options = {});

// 1 - exp(-rate x years).
double probability_of_exceedance(double rate, double years) noexcept;

// The level of one curve (levels increasing, rates theirs) with annual rate
// 1 / return_period; NaN where the curve does not reach it.
double uniform_hazard_level(std::span<const double> levels, std::span<const double> rates,
                            double return_period) noexcept;

enum class DeaggregationDistance : unsigned char { R_Rup, R_JB };

// Bin edges, each list increasing with at least two edges; the first and
// last edge of each stand for -inf and +inf.
struct DeaggregationBins {
    std::span<const double> magnitude, distance, epsilon;
    DeaggregationDistance metric = DeaggregationDistance::R_Rup;
};

struct Deaggregation {
    std::size_t magnitude_bins = 0, distance_bins = 0, epsilon_bins = 0;
    std::vector<double> rate;  // [M][R][eps], 1/yr
    double total_rate = 0.0;   // lambda(y): the sum of the contributions
    double mean_M = 0.0, mean_R = 0.0;
    double mean_epsilon = 0.0;             // sum c eps(y) / sum c
    double mean_epsilon_exceeding = 0.0;   // sum c E[eps | eps > eps(y)] / sum c
    std::size_t modal_M = 0, modal_R = 0, modal_epsilon = 0;  // the bin with the most
    HazardTally tally;
};

// The deaggregation at site 0 of `site`, one period, one level (> 0).
Deaggregation deaggregate(const FaultSource& source, const HazardSites& site, float period, double level,
                          const DeaggregationBins& bins, const HazardOptions& options = {});

}  // namespace orvika
