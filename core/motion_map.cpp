// Maps: the sites in blocks small enough to stay in the first-level cache,
// distances then records then the batch API on them.

#include <orvika/motion_map.hpp>

#include <array>

#include <orvika/motion_stats.hpp>
#include <orvika/scenario.hpp>

#include "core/map_sites.hpp"

namespace orvika {
namespace {

// Sites per pass, and also the length of the scratch arrays map_site_range keeps on its stack, so
// raising it raises the stack use of each thread that runs a slice.
constexpr std::size_t block = 256;

std::size_t smallest(std::size_t a, std::size_t b) noexcept { return a < b ? a : b; }

}  // namespace

// A list ends with its shorter column. A grid of 3 easts and 2 norths has 6 sites; an empty axis
// gives 0, so at() is never asked to divide by an empty east.
std::size_t MapSites::count() const noexcept {
    if (!grid) return smallest(east.size(), north.size());
    return east.size() * north.size();
}

// Every index below the result is valid in all four output columns and in V_S30, which is why
// map_site_range checks no bounds. A single V_S30 serves all sites and so sets no limit: 6 sites
// with 4 velocities and outputs of 5 give 4, but with one velocity 5.
std::size_t map_site_count(const MapSites& sites, std::span<const float> V_S30, const MapColumns& out) noexcept {
    if (V_S30.empty()) return 0;
    std::size_t n = sites.count();
    if (V_S30.size() != 1) n = smallest(n, V_S30.size());
    n = smallest(n, out.R_Rup.size());
    n = smallest(n, out.R_JB.size());
    n = smallest(n, out.R_x.size());
    return smallest(n, out.outcomes.size());
}

// The caller must keep end within map_site_count. The scratch arrays are local and only output
// elements in [begin, end) are passed on for writing, so slices that do not overlap share no
// output.
void map_site_range(const Rupture& rupture, const MapScenario& scenario, const MapSites& sites,
                    std::span<const float> V_S30, const MapColumns& out, std::size_t begin,
                    std::size_t end) noexcept {
    const bool one_velocity = V_S30.size() == 1;
    std::array<double, block> east, north;
    std::array<ScenarioRecord, block> records;
    for (std::size_t first = begin; first < end; first += block) {
        // The last block takes what is left: 0 to 600 runs as 256, 256 and 88.
        const std::size_t count = smallest(block, end - first);
        for (std::size_t k = 0; k < count; ++k) {
            const EastNorth p = sites.at(first + k);
            east[k] = p.east;
            north[k] = p.north;
        }
        const auto R_Rup = out.R_Rup.subspan(first, count);
        const auto R_JB = out.R_JB.subspan(first, count);
        const auto R_x = out.R_x.subspan(first, count);
        rupture_distances(rupture, std::span(east.data(), count), std::span(north.data(), count), R_Rup, R_JB,
                          R_x);
        // Reads back the distances rupture_distances has just written to the output columns, so
        // this loop must follow that call.
        for (std::size_t k = 0; k < count; ++k) {
            records[k] = map_record(scenario, rupture, one_velocity ? V_S30[0] : V_S30[first + k],
                                    SiteDistances{R_Rup[k], R_JB[k], R_x[k]});
        }
        evaluate_scenarios(std::span<const ScenarioRecord>(records.data(), count),
                           out.outcomes.subspan(first, count));
    }
}

// Z_TOR and DIP are taken from the rupture, not the scenario, so the record describes the same
// geometry its distances were measured from.
ScenarioRecord map_record(const MapScenario& s, const Rupture& rupture, float V_S30,
                          const SiteDistances& d) noexcept {
    ScenarioRecord r;
    r.PERIOD = s.PERIOD;
    r.M = s.M;
    r.F_RV = s.F_RV;
    r.F_NM = s.F_NM;
    r.Z_TOR = rupture.Z_TOR;
    r.DIP = rupture.DIP;
    r.V_S30 = V_S30;
    r.F_VS = s.F_VS;
    r.Z1 = s.Z1;
    r.R_Rup = d.R_Rup;
    r.R_JB = d.R_JB;
    r.R_x = d.R_x;
    return r;
}

void ground_motion_sites(const Rupture& rupture, const MapScenario& scenario, std::span<const double> east,
                         std::span<const double> north, std::span<const float> V_S30,
                         const MapColumns& out) noexcept {
    const MapSites sites{east, north, false};
    map_site_range(rupture, scenario, sites, V_S30, out, 0, map_site_count(sites, V_S30, out));
}

// East runs fastest: with 3 easts, output 4 belongs to east[1] and north[1]. A V_S30 of more than
// one value must be in that same order.
void ground_motion_grid(const Rupture& rupture, const MapScenario& scenario, std::span<const double> east,
                        std::span<const double> north, std::span<const float> V_S30,
                        const MapColumns& out) noexcept {
    const MapSites sites{east, north, true};
    map_site_range(rupture, scenario, sites, V_S30, out, 0, map_site_count(sites, V_S30, out));
}

// Stops at the shorter span; elements of out beyond it keep their old values.
void quantile_map(std::span<const ScenarioOutcome> outcomes, double p, std::span<float> out) noexcept {
    const std::size_t n = smallest(outcomes.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ScenarioOutcome& o = outcomes[i];
        out[i] = motion_quantile(o.results.PSA, o.results.Total_Sigma, p);
    }
}

void exceedance_map(std::span<const ScenarioOutcome> outcomes, float level, std::span<float> out) noexcept {
    const std::size_t n = smallest(outcomes.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ScenarioOutcome& o = outcomes[i];
        out[i] = exceedance_probability(o.results.PSA, o.results.Total_Sigma, level);
    }
}

void grid_axis(double from, double to, std::span<double> out) noexcept {
    const std::size_t count = out.size();
    // The guard avoids dividing by zero for a single point, which then gets from. Five points from
    // 0 to 10 have a step of 2.5.
    const double step = count > 1 ? (to - from) / static_cast<double>(count - 1) : 0.0;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<double>(i) * step + from;
    // The product of the rounded step may miss the end by a little, so the last point is set to it
    // exactly.
    if (count > 1) out[count - 1] = to;
}

}  // namespace orvika
