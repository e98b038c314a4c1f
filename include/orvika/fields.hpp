#pragma once
// Ground-motion fields: many equally likely maps of shaking around one
// rupture, each with the model's scatter split into a between-event term per
// earthquake and a within-event term correlated from site to site and from
// period to period; and the conditional mean spectrum.
//
// Contract. For a rupture, a site and a period, with the record step's
// results (<orvika/scenario.hpp>):
//     ln Y = ln PSA + p Tau eta + Sigma_N0 epsilon,   p = 1 + NL0,
// so that (p Tau)^2 + Sigma_N0^2 = Total_Sigma^2 as the model combines them.
// eta is the event's standard normal between-event term, correlated across
// periods by period_correlation; epsilon the site's standard normal
// within-event term. With one period epsilon's correlation between two sites
// is spatial_correlation of their distance. With several it is the linear
// model of coregionalisation
//     epsilon_i(s) = sum_j C_ij w_j(s),   C C^T = [period_correlation(T_i, T_j)],
// C lower triangular (Cholesky), w_j independent fields of spatial range
// b(T_j): at one site the correlation of two periods is exactly
// period_correlation, and the spatial correlation at T_i is
// sum_j C_ij^2 exp(-3h / b(T_j)), which departs from exp(-3h / b(T_i)) where
// the periods' ranges differ (within_event_spatial_correlation gives it).
//
// Reproducible to the bit. The independent standard normals come from
// Philox4x64-10 keyed by (seed, 0), at counter (block, basis, realization,
// stream), normal 4 block + word of the stream: stream 0 the within-event
// basis fields (basis j; by Cholesky normal s for site s; by circulant
// embedding realizations 2q and 2q + 1 are the real and imaginary parts of
// one draw at realization q, whose point m takes normals 2m and 2m + 1),
// stream 1 the between-event terms (basis 0, normal i for period i). A 64-bit word w gives k = w >> 11 and the
// uniform (k + 1/2) 2^-53, never 0 or 1; the normal is its inverse normal
// distribution function (standard_normal_from_bits), computed with + - * /
// and sqrt alone. Every sum runs in a fixed order, whatever the threads or
// the instruction set, so the bits depend on the seed, the inputs and the
// realization's number alone: realizations [a, b) are the same bits whether
// drawn alone or within [0, n).
//
// Failures are values (FieldsError): nothing here ends the process, and an
// allocation that fails gives out_of_memory. No global state; any number of
// threads may call at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <orvika/hazard.hpp>
#include <orvika/motion_map.hpp>
#include <orvika/record.hpp>
#include <orvika/rupture.hpp>

namespace orvika {

class ThreadPool;

// --- correlation models ------------------------------------------------

// Baker and Jayaram (2008): the correlation of epsilon at periods T1 and T2
// (s), valid 0.01 to 10 s; exactly 1 where T1 = T2. NaN outside 0.01 to 10
// or for a NaN.
double period_correlation(double T1, double T2) noexcept;

// Jayaram and Baker (2009): the range b (km) at period T (s): 8.5 + 17.2 T
// below 1 s (40.7 - 15.0 T where V_S30 is clustered), 22.0 + 3.7 T from 1 s.
double spatial_range(double T, bool vs30_clustered) noexcept;

// exp(-3 h / b(T)) for a distance h (km) between two sites.
double spatial_correlation(double h, double T, bool vs30_clustered) noexcept;

// The period a scenario period stands for in the correlations: the code -1
// (the results of 0.01 s) is 0.01; -2, which has no period, is NaN, as is a
// period outside the table's 0.01 to 10.
double correlation_period(float PERIOD) noexcept;

// The within-event spatial correlation at periods[i] (correlation periods,
// s) of the coregionalisation over `periods`, at distance h.
double within_event_spatial_correlation(std::span<const double> periods, std::size_t i, double h,
                                        bool vs30_clustered);

// --- random numbers ------------------------------------------------------

using PhiloxCounter = std::array<std::uint64_t, 4>;
using PhiloxKey = std::array<std::uint64_t, 2>;

// The four 64-bit words of Philox4x64-10 at (counter, key).
PhiloxCounter philox4x64_10(const PhiloxCounter& counter, const PhiloxKey& key) noexcept;

// z with P(Z <= z) = p for the standard normal, for 0 < p <= 1/2, with the
// arithmetic operations and sqrt alone (AS 241 over the core's own
// logarithm), relative error a few units of 2^-53. NaN outside (0, 1/2].
double lower_normal_quantile(double p) noexcept;

// The standard normal of the uniform (k + 1/2) 2^-53, k = word >> 11. With
// truncation n > 0 the normal truncated to (-n, n): the uniform mapped onto
// (Phi(-n), Phi(n)) first. Antisymmetric: word and ~word give opposite values.
double standard_normal_from_bits(std::uint64_t word, double truncation = 0.0) noexcept;

// Q(x) = P(Z > x) for the standard normal, from the core's own exponential
// and series, to about 1e-15 relative; deterministic on every platform.
double standard_normal_upper_tail_exact(double x) noexcept;

// --- problems ------------------------------------------------------------

enum class FieldsProblem : std::uint8_t {
    none,
    no_periods,            // an empty list of periods
    period_code,           // -2 (or a value that is no table period) among the periods
    bad_realizations,      // n <= 0, or a first realization beyond 2^63
    bad_truncation,        // truncation negative or not finite
    bad_sites,             // a NaN or infinite coordinate; grid axes not evenly spaced
    too_many_sites,        // more sites than the method holds
    embedding_not_positive,// no padding up to the limit gives eigenvalues >= 0
    not_positive_definite, // the sites' correlation is singular (two sites at one point)
    bad_method,            // circulant embedding asked for a list of sites
    scenario_refused,      // the record step refused the conditional spectrum's scenario
    bad_level,             // epsilon or a level not finite, a level not above 0, or one nothing exceeds
    factor_mismatch,       // periods or V_S30 that do not fit the factorisation's periods and sites
    out_of_memory,
};

struct FieldsError {
    FieldsProblem problem = FieldsProblem::none;
    std::string message;  // what and why, in a sentence; empty for none
    explicit operator bool() const noexcept { return problem != FieldsProblem::none; }
};

// --- the within-event model's factorisation ---------------------------------

enum class FieldMethod : std::uint8_t { automatic, cholesky, circulant };

// The limits: a list of sites (or a grid by Cholesky) up to cholesky_site_limit
// sites; a grid by circulant embedding with an embedding up to
// circulant_point_limit points (the embedding doubles each axis and pads it
// until every eigenvalue is 0 or more).
inline constexpr std::size_t cholesky_site_limit = 20000;
inline constexpr std::size_t circulant_point_limit = std::size_t{1} << 24;

// The sites of a field: a list (east[i], north[i]), or the grid of east x
// north (site j x east.size() + i at east[i], north[j]), km.
struct FieldSites {
    std::vector<double> east, north;
    bool grid = false;
    std::size_t count() const noexcept { return grid ? east.size() * north.size() : east.size(); }
};

// What the factorisation holds, for the simulation and for a caller that
// keeps it (Python pickles it). The site factors are, for each basis period,
// either the packed lower Cholesky factor of the sites' correlation (row i's
// i + 1 entries after row i - 1's) or the square roots of the embedding's
// eigenvalues divided by its size (rows x columns).
struct WithinEventFactor {
    FieldMethod method = FieldMethod::cholesky;  // cholesky or circulant
    FieldSites sites;
    std::vector<double> periods;          // correlation periods, s
    std::vector<double> period_cholesky;  // P x P, row-major, lower
    std::vector<std::vector<double>> site_factors;  // one per period
    std::size_t embedding_rows = 0, embedding_columns = 0;  // circulant only
    bool vs30_clustered = false;
};

template <class T>
struct FieldsResult {
    T value{};
    FieldsError error;
};

// Factorises the period correlation and, for each period, the sites'
// correlation: Cholesky of the sites' matrix, or for a grid the circulant
// embedding's eigenvalues (automatic: circulant for a grid, Cholesky for a
// list). `PERIOD` the scenario periods (-1 counts as 0.01 s). `threads` 0 is
// one for each usable CPU; with a pool (orvika/thread_pool.hpp) its threads
// and the caller's. The result's bits depend on neither.
FieldsResult<WithinEventFactor> factor_within_event(const FieldSites& sites, std::span<const float> PERIOD,
                                                    bool vs30_clustered, FieldMethod method,
                                                    unsigned threads);
FieldsResult<WithinEventFactor> factor_within_event(const FieldSites& sites, std::span<const float> PERIOD,
                                                    bool vs30_clustered, FieldMethod method, ThreadPool& pool);

// --- simulation ----------------------------------------------------------

struct FieldDraw {
    std::uint64_t seed = 0;
    std::uint64_t first_realization = 0;
    std::size_t realizations = 1;
    double truncation = 0.0;  // 0: none; n > 0: the independent normals truncated at +-n
};

// Realization r (0 <= r < realizations), period i, site s:
//   eta[r P + i], epsilon[(r P + i) S + s]  (P periods, S sites), floats.
struct ResidualFields {
    std::size_t realizations = 0, periods = 0, sites = 0;
    std::vector<float> eta, epsilon;
};

// The correlated standard normals of realizations [first, first + n).
FieldsResult<ResidualFields> draw_residual_fields(const WithinEventFactor& factor, const FieldDraw& draw,
                                                  unsigned threads);
FieldsResult<ResidualFields> draw_residual_fields(const WithinEventFactor& factor, const FieldDraw& draw,
                                                  ThreadPool& pool);

// The record step at every site and period (as ground_motion_sites or _grid
// give it), then for realization r, period i, site s with that step's
// results:
//   PSA = fl(exp(ln PSA + p Tau eta + Sigma_N0 epsilon))
// with the float eta and epsilon; NaN where the site's status is not ok.
struct GroundMotionFields {
    ResidualFields residuals;
    std::vector<ScenarioOutcome> outcomes;  // [i S + s]
    std::vector<float> PSA;                 // [(r P + i) S + s]
};

FieldsResult<GroundMotionFields> ground_motion_fields(const Rupture& rupture, const MapScenario& scenario,
                                                      std::span<const float> PERIOD,
                                                      std::span<const float> V_S30,
                                                      const WithinEventFactor& factor,
                                                      const FieldDraw& draw, unsigned threads);
FieldsResult<GroundMotionFields> ground_motion_fields(const Rupture& rupture, const MapScenario& scenario,
                                                      std::span<const float> PERIOD,
                                                      std::span<const float> V_S30,
                                                      const WithinEventFactor& factor,
                                                      const FieldDraw& draw, ThreadPool& pool);

// --- conditional spectra ---------------------------------------------------

// For one scenario (record's values but PERIOD), at each of `PERIOD`:
//   mean_ln_PSA = ln PSA(T) + rho(T, T*) epsilon Total_Sigma(T)
//   sd_ln_PSA   = Total_Sigma(T) sqrt(1 - rho^2)
// T* = T_star a period of the table (the code -1 counts as 0.01 s); where T
// is T* the mean is the target ln PSA(T*) + epsilon Total_Sigma(T*) and the
// deviation exactly 0.
struct ConditionalSpectrum {
    std::vector<double> rho, mean_ln_PSA, sd_ln_PSA;
    std::vector<ScenarioOutcome> outcomes;
};

FieldsResult<ConditionalSpectrum> conditional_spectrum(const ScenarioRecord& record,
                                                       std::span<const float> PERIOD, float T_star,
                                                       double epsilon);

// From a hazard deaggregation: the exact conditional spectrum over the
// floating ruptures of `source` (<orvika/hazard.hpp>) at site 0 of `site`,
// given the level `level` of T* (the uniform hazard level of a return
// period, say). Rupture j, with the record step's PSA_j and sigma_j =
// Total_Sigma_j, has eps_j = (ln level - ln PSA_j(T*)) / sigma_j(T*) and
// the weight w_j = rate_j P_j / sum rate P, P_j its probability of
// exceeding the level (the hazard's, with the same truncation); then
//   mu_j(T) = ln PSA_j(T) + rho(T, T*) eps_j sigma_j(T),
//   s_j(T) = sigma_j(T) sqrt(1 - rho^2),
//   mean_ln_PSA = sum w_j mu_j,  sd_ln_PSA^2 = sum w_j (s_j^2 + (mu_j - mean)^2),
// each sum in the ruptures' order. outcomes are left empty; `rate` is the
// sum of rate P (the curve's rate at the level) and `mean_epsilon` sum w_j eps_j.
struct SourceConditionalSpectrum {
    std::vector<double> rho, mean_ln_PSA, sd_ln_PSA;
    double rate = 0.0, mean_epsilon = 0.0;
    std::size_t ruptures = 0;
};

FieldsResult<SourceConditionalSpectrum> conditional_spectrum(const FaultSource& source, const HazardSites& site,
                                                             std::span<const float> PERIOD, float T_star,
                                                             double level, double truncation = no_truncation);

}  // namespace orvika
