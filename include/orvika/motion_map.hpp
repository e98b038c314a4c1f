#pragma once
// Ground-motion maps: the record step for every site of a map around a
// rupture, at one period.
//
// Contract: a site's record is map_record's: the map's earthquake and site
// values, the rupture's Z_TOR and DIP, the site's V_S30 and its distances
// from the rupture (<orvika/rupture.hpp>). Its outcome is evaluate_scenario's
// on that record, bit for bit, whatever the number of threads. A grid's sites
// run row by row: site (row j, column i) is index j x east.size() + i, at
// east[i], north[j]. The quantile and exceedance maps are motion_quantile and
// exceedance_probability (<orvika/motion_stats.hpp>) of each site's PSA and
// Total_Sigma; a site whose status is not ok has NaN there.

#include <cstddef>
#include <span>

#include <orvika/record.hpp>
#include <orvika/rupture.hpp>

namespace orvika {

class ThreadPool;

// The values every site of a map shares, but the rupture's.
struct MapScenario {
    float PERIOD = 0.0f;
    float M = 0.0f;
    float F_RV = 0.0f;
    float F_NM = 0.0f;
    float F_VS = 0.0f;
    float Z1 = -999.0f;  // the default from each site's V_S30
};

ScenarioRecord map_record(const MapScenario& scenario, const Rupture& rupture, float V_S30,
                          const SiteDistances& distances) noexcept;

// A grid's axis: out.size() values from `from` to `to`, both included, evenly
// spaced as numpy.linspace spaces them (value i is i * step + from, the last
// exactly `to`; a single value is `from`). The page, orvika-sites and their
// tests lay out their grids with it.
void grid_axis(double from, double to, std::span<double> out) noexcept;

// A map's sites and what it gives for each: distances and outcome. Each span
// holds one entry per site; V_S30 holds one per site or one for all.
struct MapColumns {
    std::span<float> R_Rup, R_JB, R_x;
    std::span<ScenarioOutcome> outcomes;
};

// The sites (east[i], north[i]), i < min(east.size(), north.size()), on the
// caller's thread.
void ground_motion_sites(const Rupture& rupture, const MapScenario& scenario,
                         std::span<const double> east, std::span<const double> north,
                         std::span<const float> V_S30, const MapColumns& out) noexcept;

// The grid of east x north, east.size() x north.size() sites.
void ground_motion_grid(const Rupture& rupture, const MapScenario& scenario,
                        std::span<const double> east, std::span<const double> north,
                        std::span<const float> V_S30, const MapColumns& out) noexcept;

// The same spread over `threads` threads (the caller's among them) in
// contiguous slices, as evaluate_scenarios spreads records: 0 is one for each
// usable CPU, the bits those of one thread; fewer threads where they cannot
// be started. With a pool (orvika/thread_pool.hpp), on its threads and the
// caller's, in pool.threads() + 1 slices.
void ground_motion_sites(const Rupture& rupture, const MapScenario& scenario,
                         std::span<const double> east, std::span<const double> north,
                         std::span<const float> V_S30, const MapColumns& out, unsigned threads);
void ground_motion_sites(const Rupture& rupture, const MapScenario& scenario,
                         std::span<const double> east, std::span<const double> north,
                         std::span<const float> V_S30, const MapColumns& out, ThreadPool& pool);
void ground_motion_grid(const Rupture& rupture, const MapScenario& scenario,
                        std::span<const double> east, std::span<const double> north,
                        std::span<const float> V_S30, const MapColumns& out, ThreadPool& pool);
void ground_motion_grid(const Rupture& rupture, const MapScenario& scenario,
                        std::span<const double> east, std::span<const double> north,
                        std::span<const float> V_S30, const MapColumns& out, unsigned threads);

// The motion exceeded with probability 1 - p at each site, and the
// probability of exceeding `level` (g), for the first min(size) sites.
void quantile_map(std::span<const ScenarioOutcome> outcomes, double p, std::span<float> out) noexcept;
void exceedance_map(std::span<const ScenarioOutcome> outcomes, float level,
                    std::span<float> out) noexcept;

}  // namespace orvika
