// The Hazard and Fields views' calculations over the library (see
// view_runs.hpp). One thread: the page runs them in its Web Worker, and the
// native printout must give the same bits, which the library's fixed-order
// sums give whatever the threads.
#include "web/view_runs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace orvika::web {
namespace {

// Picks the distribution by its name. An unknown name comes back in the list's error, the same way
// run_hazard picks up the library's own refusals.
MagnitudeList magnitude_list(const MagnitudeAsk& a) {
    // Balanced by the slip rate, the rates first give the shape only.
    const bool by_slip = a.slip_rate > 0.0;
    // With a slip rate the total here is 1, and run_hazard then has balance_moment set the real
    // rates. The tabulated kind ignores this number, since its rates come from its table.
    const double rate = by_slip ? 1.0 : a.rate;
    MagnitudeList list;
    if (a.kind == "single") list = single_magnitude(a.M, rate);
    else if (a.kind == "exponential") list = truncated_exponential(a.m_min, a.m_max, a.b, rate, a.bin_width);
    else if (a.kind == "normal") list = truncated_normal(a.mean, a.sigma, a.m_min, a.m_max, rate, a.bin_width);
    else if (a.kind == "tabulated") list = tabulated_magnitudes(a.table_M, a.table_rate);
    else list.error = "no magnitude distribution is called \"" + a.kind + "\"";
    return list;
}

// The periods' codes have no spectrum: the UHS is of the spectral periods.
std::vector<double> uniform_hazard(const HazardAsk& ask, const std::vector<double>& rate) {
    // The rates lie flat, one period's levels after another's, so period p starts at p * levels:
    // with 3 levels, period 1 is elements 3 to 5.
    const std::size_t levels = ask.levels.size();
    std::vector<double> out;
    for (const double R : ask.return_periods) {
        for (std::size_t p = 0; p < ask.periods.size(); ++p) {
            const std::span<const double> curve(rate.data() + p * levels, levels);
            // A code keeps its place as NaN, so the result still has one value for each return
            // period and period, and its index stays [return period][period].
            out.push_back(ask.periods[p] > 0.0f ? uniform_hazard_level(ask.levels, curve, R)
                                                : std::numeric_limits<double>::quiet_NaN());
        }
    }
    return out;
}

}  // namespace

// Each step needs the one before it: magnitudes, fault, curves, spectrum, deaggregation. A failure
// sets run.error and returns at once, with whatever was filled so far left in place, so callers
// must look at error before they use the rest.
HazardRun run_hazard(const HazardAsk& ask) {
    HazardRun run;
    MagnitudeList list = magnitude_list(ask.magnitudes);
    if (list.error.empty() && ask.magnitudes.slip_rate > 0.0) {
        // Must come before the source is built, which takes its rates from this list; otherwise
        // the curves would use the shape's total of 1 event a year.
        list = balance_moment(std::move(list), ask.fault.length * ask.fault.width, ask.magnitudes.slip_rate,
                              ask.magnitudes.rigidity);
    }
    if (!list.error.empty()) {
        run.error = "magnitudes: " + list.error;
        return run;
    }
    const FaultSource source{ask.fault, ask.F_RV, ask.F_NM, list.magnitudes, ask.aspect_ratio, ask.spacing};
    run.magnitudes = list.magnitudes;
    if (std::string problem = fault_source_problem(source); !problem.empty()) {
        run.error = "fault: " + problem;
        return run;
    }
    // Laid out here for the count alone: hazard_curves is given the source, not these ruptures.
    run.ruptures = floating_ruptures(source).ruptures.size();
    // One site, given as arrays of length 1 that point at the request's own fields.
    const HazardSites site{{&ask.east, 1}, {&ask.north, 1}, {&ask.V_S30, 1}, {&ask.F_VS, 1}, {&ask.Z1, 1}};
    HazardOptions options;
    options.truncation = ask.truncation;
    options.threads = 1;
    HazardCurves curves = hazard_curves(source, site, ask.periods, ask.levels, options);
    if (!curves.tally.error.empty()) {
        run.error = curves.tally.error;
        return run;
    }
    // The move comes first because uniform_hazard reads run.rate; after it curves.rate must not be
    // used.
    run.rate = std::move(curves.rate);
    run.uhs = uniform_hazard(ask, run.rate);

    // The deaggregation at the UHS level of its period and return period.
    const float period = ask.deaggregation_period;
    std::vector<double> at_period;
    // An exact float match, which holds when both came from the same number. A hit reuses the
    // curve already computed.
    const auto known = std::find(ask.periods.begin(), ask.periods.end(), period);
    if (known != ask.periods.end()) {
        const std::size_t p = static_cast<std::size_t>(known - ask.periods.begin());
        // The same flat layout as above: with 3 levels, p = 2 copies elements 6 up to but not
        // including 9.
        at_period.assign(run.rate.begin() + static_cast<std::ptrdiff_t>(p * ask.levels.size()),
                         run.rate.begin() + static_cast<std::ptrdiff_t>((p + 1) * ask.levels.size()));
    } else {
        // A period outside the list gets a curve of its own, with the same source, site and
        // options. It stays out of run.rate, whose shape must remain [period][level].
        HazardCurves one = hazard_curves(source, site, {&period, 1}, ask.levels, options);
        if (!one.tally.error.empty()) {
            run.error = one.tally.error;
            return run;
        }
        at_period = std::move(one.rate);
    }
    run.deaggregation_level = uniform_hazard_level(ask.levels, at_period, ask.deaggregation_return_period);
    // Written as a negated comparison so that NaN stops here as well as zero; a plain <= 0 would
    // let NaN through to deaggregate. This is no error: the curves and the UHS are returned.
    if (!(run.deaggregation_level > 0.0)) return run;  // the curve does not reach 1 / R
    const DeaggregationBins bins{ask.magnitude_edges, ask.distance_edges, ask.epsilon_edges,
                                 DeaggregationDistance::R_Rup};
    run.deaggregation = deaggregate(source, site, period, run.deaggregation_level, bins, options);
    if (!run.deaggregation.tally.error.empty()) run.error = "deaggregation: " + run.deaggregation.tally.error;
    return run;
}

// Draws in two stages: the factor, remade only when the key changes, then the field itself. No
// random state is kept between calls, as the seed and realization come with each request.
FieldRun FieldMaker::draw(const FieldAsk& ask) {
    FieldRun run;
    // Holds just what factor_within_event is given below. Rupture, magnitude, V_S30 and seed may
    // change without a new factor, but another input passed to that call has to join Key, or a
    // stale factor would be reused.
    const Key key{ask.grid, ask.scenario.PERIOD, ask.vs30_clustered};
    if (!key_ || !(*key_ == key)) {
        // Cleared before the work and set again only once factor_ is replaced, so a failed attempt
        // leaves no key and the next draw tries afresh.
        key_.reset();
        FieldSites sites;
        sites.grid = true;
        // A negative count would turn into a huge size in the cast, so it is held at 0.
        sites.east.resize(static_cast<std::size_t>(std::max(ask.grid.east_count, 0)));
        sites.north.resize(static_cast<std::size_t>(std::max(ask.grid.north_count, 0)));
        grid_axis(ask.grid.east_from, ask.grid.east_to, sites.east);
        grid_axis(ask.grid.north_from, ask.grid.north_to, sites.north);
        auto factor = factor_within_event(sites, {&ask.scenario.PERIOD, 1}, ask.vs30_clustered,
                                          FieldMethod::automatic, 1u);
        if (factor.error) {
            run.error = factor.error.message;
            return run;
        }
        factor_ = std::move(factor.value);
        key_ = key;
    }
    const FieldDraw draw{ask.seed, ask.realization, 1, ask.truncation};
    auto fields = ground_motion_fields(ask.rupture, ask.scenario, {&ask.scenario.PERIOD, 1}, {&ask.V_S30, 1},
                                       factor_, draw, 1u);
    if (fields.error) {
        run.error = fields.error.message;
        return run;
    }
    GroundMotionFields& f = fields.value;
    // Copied, not moved, because factor_ must keep its sites for the next draw. The residuals and
    // PSA below belong to this call's result and can be moved.
    run.east = factor_.sites.east;
    run.north = factor_.sites.north;
    run.eta = f.residuals.eta.empty() ? 0.0f : f.residuals.eta[0];
    run.epsilon = std::move(f.residuals.epsilon);
    run.PSA = std::move(f.PSA);
    for (const ScenarioOutcome& o : f.outcomes) {
        run.median.push_back(o.results.PSA);
        run.Total_Sigma.push_back(o.results.Total_Sigma);
        run.status.push_back(static_cast<unsigned char>(o.status));
    }
    return run;
}

}  // namespace orvika::web
