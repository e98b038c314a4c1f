// Maps: each slice of sites in blocks small enough to stay in the first-level
// cache, distances then records then the batch API on them.

#include <orvika/motion_map.hpp>

#include <array>

#include <orvika/motion_stats.hpp>
#include <orvika/scenario.hpp>

#include "core/slices.hpp"

namespace orvika {
namespace {

constexpr std::size_t block = 256;

std::size_t smallest(std::size_t a, std::size_t b) noexcept { return a < b ? a : b; }

std::size_t sites_in(const MapColumns& out, std::size_t n) noexcept {
    n = smallest(n, out.R_Rup.size());
    n = smallest(n, out.R_JB.size());
    n = smallest(n, out.R_x.size());
    return smallest(n, out.outcomes.size());
}

// site(i) gives site i's east and north.
template <class Site>
void map_sites(const Rupture& rupture, const MapScenario& scenario, std::size_t n, Site site,
               std::span<const float> V_S30, const MapColumns& out, unsigned threads) {
    if (V_S30.empty()) return;
    const bool one_velocity = V_S30.size() == 1;
    if (!one_velocity) n = smallest(n, V_S30.size());
    n = sites_in(out, n);
    for_each_slice(n, threads != 0 ? threads : usable_cpus(), [&](std::size_t begin, std::size_t end) {
        std::array<double, block> east, north;
        std::array<ScenarioRecord, block> records;
        for (std::size_t first = begin; first < end; first += block) {
            const std::size_t count = smallest(block, end - first);
            for (std::size_t k = 0; k < count; ++k) {
                const EastNorth p = site(first + k);
                east[k] = p.east;
                north[k] = p.north;
            }
            const auto R_Rup = out.R_Rup.subspan(first, count);
            const auto R_JB = out.R_JB.subspan(first, count);
            const auto R_x = out.R_x.subspan(first, count);
            rupture_distances(rupture, std::span(east.data(), count), std::span(north.data(), count),
                              R_Rup, R_JB, R_x);
            for (std::size_t k = 0; k < count; ++k) {
                records[k] = map_record(scenario, rupture, one_velocity ? V_S30[0] : V_S30[first + k],
                                        SiteDistances{R_Rup[k], R_JB[k], R_x[k]});
            }
            evaluate_scenarios(std::span<const ScenarioRecord>(records.data(), count),
                               out.outcomes.subspan(first, count));
        }
    });
}

}  // namespace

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

void ground_motion_sites(const Rupture& rupture, const MapScenario& scenario,
                         std::span<const double> east, std::span<const double> north,
                         std::span<const float> V_S30, const MapColumns& out, unsigned threads) {
    map_sites(rupture, scenario, smallest(east.size(), north.size()),
              [east, north](std::size_t i) { return EastNorth{east[i], north[i]}; }, V_S30, out, threads);
}

void ground_motion_grid(const Rupture& rupture, const MapScenario& scenario,
                        std::span<const double> east, std::span<const double> north,
                        std::span<const float> V_S30, const MapColumns& out, unsigned threads) {
    const std::size_t columns = east.size();
    if (columns == 0) return;
    map_sites(rupture, scenario, columns * north.size(),
              [east, north, columns](std::size_t i) { return EastNorth{east[i % columns], north[i / columns]}; },
              V_S30, out, threads);
}

void quantile_map(std::span<const ScenarioOutcome> outcomes, double p, std::span<float> out) noexcept {
    const std::size_t n = smallest(outcomes.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ScenarioOutcome& o = outcomes[i];
        out[i] = motion_quantile(o.results.PSA, o.results.Total_Sigma, p);
    }
}

void exceedance_map(std::span<const ScenarioOutcome> outcomes, float level,
                    std::span<float> out) noexcept {
    const std::size_t n = smallest(outcomes.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ScenarioOutcome& o = outcomes[i];
        out[i] = exceedance_probability(o.results.PSA, o.results.Total_Sigma, level);
    }
}

}  // namespace orvika
