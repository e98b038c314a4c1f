// The record step at each site of a collection, with the site's own ground.

#include <orvika/sites.hpp>

#include <array>

#include <orvika/scenario.hpp>

#include "core/slices.hpp"

namespace orvika {
namespace {

// Small enough for the block's records to stay in the first-level cache.
constexpr std::size_t block = 256;

std::size_t smallest(std::size_t a, std::size_t b) noexcept { return a < b ? a : b; }

// Takes the sites from begin up to end a block at a time: distances go straight into the output
// columns, records are built from them, and the records give the outcomes. It writes only to its
// own range of the columns, so separate ranges do not touch each other's results. The range must
// lie within site_count, as subspan checks nothing.
void site_range(const Rupture& rupture, const MapScenario& scenario, const Sites& sites,
                std::span<const double> east, std::span<const double> north, const MapColumns& out,
                std::size_t begin, std::size_t end) noexcept {
    std::array<ScenarioRecord, block> records;
    for (std::size_t first = begin; first < end; first += block) {
        // The last block may be short: 600 sites from 0 go as 256, 256 and 88.
        const std::size_t count = smallest(block, end - first);
        const auto R_Rup = out.R_Rup.subspan(first, count);
        const auto R_JB = out.R_JB.subspan(first, count);
        const auto R_x = out.R_x.subspan(first, count);
        rupture_distances(rupture, east.subspan(first, count), north.subspan(first, count), R_Rup, R_JB, R_x);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = first + k;
            ScenarioRecord& r = records[k];
            // The site's values are looked up by i, its place in the whole collection, while k
            // counts within the block.
            r = map_record(scenario, rupture, site_value(sites.V_S30, i, 0.0f), SiteDistances{R_Rup[k], R_JB[k], R_x[k]});
            // Set after map_record, which assigns the whole record and would overwrite them.
            r.F_VS = site_value(sites.F_VS, i, 0.0f);
            r.Z1 = site_value(sites.Z1, i, -999.0f);
        }
        evaluate_scenarios(std::span<const ScenarioRecord>(records.data(), count), out.outcomes.subspan(first, count));
    }
}

// How many sites there is work for; none for sites with a problem.
std::size_t site_count(const Sites& sites, std::span<const double> east, std::span<const double> north,
                       const MapColumns& out) noexcept {
    // With no sites to work on, the callers below return without writing a result or reporting the
    // problem.
    if (sites_problem(sites) != SitesProblem::none) return 0;
    std::size_t n = smallest(sites.size(), smallest(east.size(), north.size()));
    n = smallest(n, smallest(out.R_Rup.size(), smallest(out.R_JB.size(), out.R_x.size())));
    return smallest(n, out.outcomes.size());
}

}  // namespace

// Fills as many positions as the shortest of the four sequences holds. Positions already in east
// and north are copied, and lon0 and lat0 then play no part.
void site_plane_positions(const Sites& sites, double lon0, double lat0, std::span<double> east,
                          std::span<double> north) noexcept {
    const std::size_t n = smallest(smallest(sites.x.size(), sites.y.size()), smallest(east.size(), north.size()));
    if (sites.positions == SitePositions::lon_lat) {
        // Cutting the inputs to n also bounds what is written, since local_east_north goes by the
        // lengths of its inputs.
        local_east_north(lon0, lat0, std::span(sites.x).first(n), std::span(sites.y).first(n), east, north);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        east[i] = sites.x[i];
        north[i] = sites.y[i];
    }
}

void ground_motion_at_sites(const Rupture& rupture, const MapScenario& scenario, const Sites& sites,
                            std::span<const double> east, std::span<const double> north,
                            const MapColumns& out, unsigned threads) {
    for_each_slice(site_count(sites, east, north, out), threads != 0 ? threads : usable_cpus(),
                   [&](std::size_t begin, std::size_t end) {
                       // The lambda refers to the caller's arguments, so no slice may still run
                       // once this function has returned.
                       site_range(rupture, scenario, sites, east, north, out, begin, end);
                   });
}

void ground_motion_at_sites(const Rupture& rupture, const MapScenario& scenario, const Sites& sites,
                            std::span<const double> east, std::span<const double> north,
                            const MapColumns& out, ThreadPool& pool) {
    for_each_slice(pool, site_count(sites, east, north, out), std::size_t{pool.threads()} + 1,
                   [&](std::size_t begin, std::size_t end) {
                       site_range(rupture, scenario, sites, east, north, out, begin, end);
                   });
}

}  // namespace orvika
