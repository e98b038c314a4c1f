#pragma once
// What the hazard's calls check before they sum, and the scenario each
// rupture-site-period triple stands for.

#include <cstddef>
#include <span>
#include <string>

#include <orvika/hazard.hpp>
#include <orvika/record.hpp>

namespace orvika::hazard_detail {

// Empty when the levels are a curve's: at least one, each above 0 and finite,
// strictly increasing.
std::string levels_problem(std::span<const double> levels);

// Empty when east and north have one value a site each and V_S30, F_VS and Z1
// one a site or one for all.
std::string sites_problem(const HazardSites& sites);

std::string truncation_problem(double truncation);

// A value of the site's, where a column holds one a site or one for all.
inline float site_value(std::span<const float> column, std::size_t site) noexcept {
    return column.size() == 1 ? column[0] : column[site];
}

ScenarioRecord hazard_record(const FaultSource& source, const FloatingRupture& rupture, const HazardSites& sites,
                             std::size_t site, float period, const SiteDistances& distances) noexcept;

// "rupture 17 (M 6.5, 3 km along the strike, 2 km down the dip) at site 4
// (east 1.5 km, north 2 km), PERIOD 0.2: " and the record step's words.
std::string refused_scenario(std::size_t rupture_index, const FloatingRupture& rupture, const HazardSites& sites,
                             std::size_t site, const ScenarioRecord& record, const ScenarioOutcome& outcome);

}  // namespace orvika::hazard_detail
