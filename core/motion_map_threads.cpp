// The maps' threaded forms: the one-thread work over slices of the sites.

#include <orvika/motion_map.hpp>
#include <orvika/scenario.hpp>

#include "core/map_sites.hpp"
#include "core/slices.hpp"

namespace orvika {
namespace {

// The count is fixed before the split, so the slices cover just the sites that every input and
// output can hold. A thread count of 0 stands for usable_cpus().
void spread(const Rupture& rupture, const MapScenario& scenario, const MapSites& sites,
            std::span<const float> V_S30, const MapColumns& out, unsigned threads) {
    for_each_slice(map_site_count(sites, V_S30, out), threads != 0 ? threads : usable_cpus(),
                   [&](std::size_t begin, std::size_t end) {
                       // Blocks restart at each slice's begin, so a slice from site 100 has its
                       // first block at 100 to 355, not on a multiple of the block size.
                       map_site_range(rupture, scenario, sites, V_S30, out, begin, end);
                   });
}

// Asks for one slice more than the pool has threads; the sum is formed in size_t.
void spread(const Rupture& rupture, const MapScenario& scenario, const MapSites& sites,
            std::span<const float> V_S30, const MapColumns& out, ThreadPool& pool) {
    for_each_slice(pool, map_site_count(sites, V_S30, out), std::size_t{pool.threads()} + 1,
                   [&](std::size_t begin, std::size_t end) {
                       // The lambda refers to this call's parameters, so for_each_slice must not
                       // return while a slice is still running.
                       map_site_range(rupture, scenario, sites, V_S30, out, begin, end);
                   });
}

}  // namespace

void ground_motion_sites(const Rupture& rupture, const MapScenario& scenario, std::span<const double> east,
                         std::span<const double> north, std::span<const float> V_S30, const MapColumns& out,
                         ThreadPool& pool) {
    spread(rupture, scenario, MapSites{east, north, false}, V_S30, out, pool);
}

void ground_motion_grid(const Rupture& rupture, const MapScenario& scenario, std::span<const double> east,
                        std::span<const double> north, std::span<const float> V_S30, const MapColumns& out,
                        ThreadPool& pool) {
    spread(rupture, scenario, MapSites{east, north, true}, V_S30, out, pool);
}

void ground_motion_sites(const Rupture& rupture, const MapScenario& scenario, std::span<const double> east,
                         std::span<const double> north, std::span<const float> V_S30, const MapColumns& out,
                         unsigned threads) {
    // The temporary MapSites lives until the end of this statement, which covers the whole spread
    // call. It holds only spans, so the coordinates stay the caller's and must not change
    // meanwhile.
    spread(rupture, scenario, MapSites{east, north, false}, V_S30, out, threads);
}

void ground_motion_grid(const Rupture& rupture, const MapScenario& scenario, std::span<const double> east,
                        std::span<const double> north, std::span<const float> V_S30, const MapColumns& out,
                        unsigned threads) {
    spread(rupture, scenario, MapSites{east, north, true}, V_S30, out, threads);
}

}  // namespace orvika
