#pragma once
// What the page's Hazard and Fields views compute, in plain C++ over the
// library's public headers: the glue (views_glue.cpp) fills these requests
// from the page's objects, and tests/print_views.cpp from its arguments, so
// the page and the native printout run the very same calls.
//   run_hazard: the fault's floating ruptures, the hazard curves of one site
//     at each period, the uniform hazard spectrum of each return period and
//     the deaggregation at one period and return period.
//   FieldMaker::draw: one realization of the ground-motion field on a grid,
//     the within-event factorisation kept while the grid, period and V_S30
//     clustering stay the same (Next draws on the same factor).
// Failures come back as words in `error`; nothing here throws on bad input.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <orvika/fields.hpp>
#include <orvika/hazard.hpp>

namespace orvika::web {

// A magnitude distribution as the page's form gives it.
struct MagnitudeAsk {
    std::string kind = "exponential";  // single, exponential, normal, tabulated
    double M = 6.5;                    // single
    double m_min = 5.0, m_max = 7.0, b = 1.0, bin_width = 0.1;
    double mean = 6.5, sigma = 0.25;   // normal
    std::vector<double> table_M, table_rate;  // tabulated (rates as the shape where slip_rate > 0)
    double rate = 0.01;                // events a year (of M >= m_min)
    double slip_rate = 0.0;            // mm a year; above 0 the rates balance the moment instead
    double rigidity = 3e10;            // Pa
};

struct HazardAsk {
    Rupture fault;
    float F_RV = 0.0f, F_NM = 0.0f;
    MagnitudeAsk magnitudes;
    double aspect_ratio = 2.0, spacing = 1.0;
    double east = 0.0, north = 0.0;  // the site, km
    float V_S30 = 760.0f, F_VS = 0.0f, Z1 = -999.0f;
    std::vector<float> periods;
    std::vector<double> levels;
    double truncation = no_truncation;
    std::vector<double> return_periods;  // the UHS's, years
    float deaggregation_period = 0.2f;
    double deaggregation_return_period = 475.0;
    std::vector<double> magnitude_edges, distance_edges, epsilon_edges;
};

struct HazardRun {
    std::string error;
    std::vector<MagnitudeRate> magnitudes;
    std::size_t ruptures = 0;
    std::vector<double> rate;  // [period][level], 1/yr
    std::vector<double> uhs;   // [return period][period], NaN where not reached
    double deaggregation_level = 0.0;  // the UHS level deaggregated
    Deaggregation deaggregation;       // empty where the level is not reached
};

HazardRun run_hazard(const HazardAsk& ask);

struct FieldGrid {
    double east_from = -50, east_to = 50;
    int east_count = 101;
    double north_from = -50, north_to = 50;
    int north_count = 101;
    bool operator==(const FieldGrid&) const = default;
};

struct FieldAsk {
    Rupture rupture;
    MapScenario scenario;  // its PERIOD the field's
    float V_S30 = 760.0f;
    FieldGrid grid;
    bool vs30_clustered = false;
    std::uint64_t seed = 1;
    std::uint64_t realization = 0;
    double truncation = 0.0;  // 0: none
};

struct FieldRun {
    std::string error;
    std::vector<double> east, north;
    float eta = 0.0f;            // the event's between-event term
    std::vector<float> epsilon;  // each site's within-event term
    std::vector<float> PSA;      // the realization's, NaN where the site is refused
    std::vector<float> median, Total_Sigma;
    std::vector<unsigned char> status;
};

class FieldMaker {
public:
    FieldRun draw(const FieldAsk& ask);

private:
    struct Key {
        FieldGrid grid;
        float PERIOD = 0.0f;
        bool clustered = false;
        bool operator==(const Key&) const = default;
    };
    std::optional<Key> key_;
    WithinEventFactor factor_;
};

}  // namespace orvika::web
