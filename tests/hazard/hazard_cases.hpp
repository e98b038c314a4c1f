#pragma once
// Small sources and sites the hazard tests share, and the sums they are
// held to, written out from the record step alone.

#include <orvika/hazard.hpp>
#include <orvika/scenario.hpp>

#include <cmath>
#include <vector>

namespace hazard_cases {

// A reverse fault 30 km x 12 km dipping 50 degrees, its top edge 1 km deep,
// with a truncated exponential of M 5 to 7 on 0.2 bins and 2 km positions:
// a few hundred floating ruptures.
inline orvika::FaultSource small_fault() {
    orvika::FaultSource s;
    s.fault = orvika::Rupture{2.0, -3.0, 30.0, 50.0f, 1.0f, 30.0, 12.0};
    s.F_RV = 1.0f;
    s.magnitudes = orvika::truncated_exponential(5.0, 7.0, 1.0, 0.05, 0.2).magnitudes;
    s.spacing = 2.0;
    return s;
}

// A fault exactly one M 6 rupture fills (100 km2 = 20 km x 5 km at aspect 4).
inline orvika::FaultSource one_rupture(double rate = 0.01) {
    orvika::FaultSource s;
    s.fault = orvika::Rupture{0.0, 0.0, 90.0, 60.0f, 2.0f, 20.0, 5.0};
    s.magnitudes = orvika::single_magnitude(6.0, rate).magnitudes;
    s.aspect_ratio = 4.0;
    return s;
}

struct Sites {
    std::vector<double> east, north;
    std::vector<float> V_S30, F_VS{0.0f}, Z1{-999.0f};
    orvika::HazardSites view() const { return {east, north, V_S30, F_VS, Z1}; }
};

// n sites on a spiral out to about 60 km, hanging wall and footwall, each
// with its own V_S30.
inline Sites spiral(std::size_t n) {
    Sites s;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i);
        s.east.push_back(10.0 + (1.0 + 2.0 * t) * std::cos(1.3 * t));
        s.north.push_back(5.0 + (1.0 + 2.0 * t) * std::sin(1.3 * t));
        s.V_S30.push_back(static_cast<float>(180.0 + std::fmod(97.0 * t, 900.0)));
    }
    return s;
}

inline std::vector<double> log_levels(double low, double high, std::size_t n) {
    std::vector<double> y(n);
    for (std::size_t j = 0; j < n; ++j)
        y[j] = low * std::pow(high / low, static_cast<double>(j) / static_cast<double>(n - 1));
    return y;
}

inline orvika::ScenarioOutcome record_step(const orvika::FaultSource& source, const orvika::FloatingRupture& r,
                                           const Sites& sites, std::size_t site, float period,
                                           orvika::SiteDistances* distances = nullptr) {
    const orvika::SiteDistances d = orvika::site_distances(r.rupture, sites.east[site], sites.north[site]);
    if (distances) *distances = d;
    orvika::ScenarioRecord rec;
    rec.PERIOD = period;
    rec.M = r.M;
    rec.F_RV = source.F_RV;
    rec.F_NM = source.F_NM;
    rec.Z_TOR = r.rupture.Z_TOR;
    rec.DIP = r.rupture.DIP;
    rec.V_S30 = sites.V_S30.size() == 1 ? sites.V_S30[0] : sites.V_S30[site];
    rec.F_VS = sites.F_VS[0];
    rec.Z1 = sites.Z1[0];
    rec.R_Rup = d.R_Rup;
    rec.R_JB = d.R_JB;
    rec.R_x = d.R_x;
    return orvika::evaluate_scenario(rec);
}

}  // namespace hazard_cases
