#pragma once
// A map's sites and the work on a range of them, shared by the one-thread
// and the threaded forms of <orvika/motion_map.hpp>.

#include <cstddef>
#include <span>

#include <orvika/motion_map.hpp>

namespace orvika {

// The sites of a list (east[i], north[i]) or of the grid of east x north.
struct MapSites {
    std::span<const double> east, north;
    bool grid = false;
    std::size_t count() const noexcept;
    EastNorth at(std::size_t i) const noexcept {
        if (!grid) return {east[i], north[i]};
        return {east[i % east.size()], north[i / east.size()]};
    }
};

// How many sites the map works on: bounded by the sites, the outputs and a
// V_S30 of one per site.
std::size_t map_site_count(const MapSites& sites, std::span<const float> V_S30, const MapColumns& out) noexcept;

// Sites [begin, end): distances, records and the record step.
void map_site_range(const Rupture& rupture, const MapScenario& scenario, const MapSites& sites,
                    std::span<const float> V_S30, const MapColumns& out, std::size_t begin,
                    std::size_t end) noexcept;

}  // namespace orvika
