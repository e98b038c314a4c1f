// The hazard's checks of its input and the words for a refused scenario.

#include "core/hazard_inputs.hpp"

#include <cmath>

#include <orvika/scenario.hpp>

#include "core/hazard_words.hpp"

namespace orvika::hazard_detail {

// The curves rely on both rules: the logarithm needs levels above 0, and the sum without scatter
// stops at the first level that is not exceeded.
std::string levels_problem(std::span<const double> levels) {
    if (levels.empty()) return "the list of levels is empty: a hazard curve needs at least one level";
    for (std::size_t j = 0; j < levels.size(); ++j) {
        // The negated comparison refuses NaN as well as 0 and below; infinity is left to the
        // second test.
        if (!(levels[j] > 0.0) || !std::isfinite(levels[j]))
            return "level " + number(static_cast<double>(j)) + " is " + number(levels[j]) +
                   ": each level must be a finite motion above 0";
        // Equal neighbours are refused too: 0.1, 0.2, 0.2 fails at level 2, counted from 0.
        if (j > 0 && !(levels[j] > levels[j - 1]))
            return "level " + number(static_cast<double>(j)) + " (" + number(levels[j]) + ") is not above level " +
                   number(static_cast<double>(j - 1)) + " (" + number(levels[j - 1]) +
                   "): the levels must be strictly increasing";
    }
    return {};
}

std::string sites_problem(const HazardSites& sites) {
    const std::size_t n = sites.east.size();
    // Comes first because the columns below are measured against this one count.
    if (sites.north.size() != n)
        return number(static_cast<double>(n)) + " east values and " + number(static_cast<double>(sites.north.size())) +
               " north values: each site needs both";
    const struct {
        const char* name;
        std::span<const float> column;
    } columns[] = {{"V_S30", sites.V_S30}, {"F_VS", sites.F_VS}, {"Z1", sites.Z1}};
    for (const auto& c : columns) {
        // A length of 1 is the value for all sites, whatever their number; with 5 sites a column
        // of 1 or 5 passes and one of 4 does not.
        if (c.column.size() != 1 && c.column.size() != n)
            return std::string(c.name) + " has " + number(static_cast<double>(c.column.size())) +
                   " values for " + number(static_cast<double>(n)) + " sites: it needs one a site or one for all";
    }
    return {};
}

std::string truncation_problem(double truncation) {
    // NaN fails this comparison and is refused, while infinity passes.
    if (!(truncation >= 0.0))
        return "truncation is " + number(truncation) +
               ": it must be a number of standard deviations, 0 or more (0: no scatter; infinity: none)";
    return {};
}

// Gathers one scenario from the same inputs that the tile passes as columns, so a refusal can be
// put into words from a single record.
ScenarioRecord hazard_record(const FaultSource& source, const FloatingRupture& rupture, const HazardSites& sites,
                             std::size_t site, float period, const SiteDistances& distances) noexcept {
    ScenarioRecord r;
    r.PERIOD = period;
    r.M = rupture.M;
    r.F_RV = source.F_RV;
    r.F_NM = source.F_NM;
    r.Z_TOR = rupture.rupture.Z_TOR;
    r.DIP = rupture.rupture.DIP;
    // These columns may hold one value for all, so they are read through site_value and not by the
    // site's index.
    r.V_S30 = site_value(sites.V_S30, site);
    r.F_VS = site_value(sites.F_VS, site);
    r.Z1 = site_value(sites.Z1, site);
    r.R_Rup = distances.R_Rup;
    r.R_JB = distances.R_JB;
    r.R_x = distances.R_x;
    return r;
}

std::string refused_scenario(std::size_t rupture_index, const FloatingRupture& rupture, const HazardSites& sites,
                             std::size_t site, const ScenarioRecord& record, const ScenarioOutcome& outcome) {
    // The indices count from 0. They are turned into doubles for number, which is exact up to
    // 2^53.
    return "the record step refuses rupture " + number(static_cast<double>(rupture_index)) + " (M " +
           number(rupture.M) + ", " + number(rupture.along_strike) + " km along the strike, " +
           number(rupture.down_dip) + " km down the dip) at site " + number(static_cast<double>(site)) + " (east " +
           number(sites.east[site]) + " km, north " + number(sites.north[site]) + " km), PERIOD " +
           number(record.PERIOD) + ": " + scenario_message(record, outcome);
}

}  // namespace orvika::hazard_detail
