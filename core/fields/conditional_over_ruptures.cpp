// The conditional spectrum over a fault's ruptures, weighted by each one's
// share of the rate of exceedance at T*'s level.

#include <orvika/fields.hpp>
#include <orvika/scenario.hpp>

#include <cmath>
#include <new>
#include <string>

namespace orvika {
namespace {

// Computes a conditional spectrum at one site by mixing the conditional spectra of a fault
// source's floating ruptures. Input checks come first; then one pass over the ruptures evaluates
// each at T* and at every PERIOD, storing medians, sigmas, its epsilon for the level and its
// contribution to the exceedance rate. Once the total rate is known to be positive, contribution /
// total serves as the weight in a second pass, by period, that forms the mean and standard
// deviation. The helpers here supply the truncated normal tail and the defaults for absent site
// columns.
double upper_tail(double x) noexcept { return 0.5 * std::erfc(x / std::sqrt(2.0)); }

// The hazard's probability of exceedance for eps = (ln y - ln PSA) / sigma.
double exceedance(double eps, bool above, double n) noexcept {
    // With no scatter the answer is a step, and a PSA equal to the level does not exceed it; at
    // eps = 0 the tests below would give 1 instead.
    if (n == 0.0) return above ? 1.0 : 0.0;
    if (std::isinf(n)) return upper_tail(eps);
    if (eps <= -n) return 1.0;
    if (eps >= n) return 0.0;
    // Normal tail cut at +-n and rescaled to unit mass: eps = 1, n = 3 gives (0.15866 - 0.00135) /
    // 0.9973 = 0.1577.
    return (upper_tail(eps) - upper_tail(n)) / (1.0 - 2.0 * upper_tail(n));
}

float first(std::span<const float> values, float otherwise) { return values.empty() ? otherwise : values[0]; }

}  // namespace

FieldsResult<SourceConditionalSpectrum> conditional_spectrum(const FaultSource& source, const HazardSites& site,
                                                             std::span<const float> PERIOD, float T_star,
                                                             double level, double truncation) try {
    FieldsResult<SourceConditionalSpectrum> result;
    // The result's value is filled only after the last check, so a refusal returns it still
    // default-constructed beside the error.
    auto fail = [&](FieldsProblem problem, std::string message) {
        result.error = {problem, std::move(message)};
        return result;
    };
    if (PERIOD.empty()) return fail(FieldsProblem::no_periods, "a conditional spectrum needs at least one PERIOD");
    // The negated comparisons here and below also refuse NaN. An infinite truncation passes and
    // means an untruncated normal.
    if (!(level > 0.0) || std::isinf(level)) return fail(FieldsProblem::bad_level, "the level must be above 0 g");
    if (!(truncation >= 0.0)) return fail(FieldsProblem::bad_truncation, "truncation must be 0 or more");
    if (site.east.empty() || site.north.empty()) return fail(FieldsProblem::bad_sites, "a conditional spectrum needs a site");
    const double T0 = correlation_period(T_star);
    if (std::isnan(T0)) {
        return fail(FieldsProblem::period_code, "T_star " + std::to_string(T_star) +
                                                    " has no spectral period: conditional spectra take the table's "
                                                    "periods 0.01 to 10 s, or -1 for 0.01 s");
    }
    std::vector<double> periods;
    for (float p : PERIOD) {
        periods.push_back(correlation_period(p));
        if (std::isnan(periods.back())) {
            return fail(FieldsProblem::period_code, "PERIOD " + std::to_string(p) +
                                                        " has no spectral period: conditional spectra take the "
                                                        "table's periods 0.01 to 10 s, or -1 for 0.01 s");
        }
    }
    const FloatingRuptures floating = floating_ruptures(source);
    if (!floating.error.empty()) return fail(FieldsProblem::bad_sites, floating.error);
    const double east = site.east[0], north = site.north[0];
    const float V_S30 = first(site.V_S30, 0.0f), F_VS = first(site.F_VS, 0.0f), Z1 = first(site.Z1, -999.0f);
    const std::size_t P = PERIOD.size(), J = floating.ruptures.size();
    // Per-rupture tables are J x P, row-major: rupture j at period i is at j * P + i.
    std::vector<double> contribution(J), eps(J), ln_psa(J * P), sigma(J * P);
    double total = 0.0;
    for (std::size_t j = 0; j < J; ++j) {
        const FloatingRupture& r = floating.ruptures[j];
        const SiteDistances distances = site_distances(r.rupture, east, north);
        const auto outcome = [&](float period) {
            const MapScenario scenario{period, r.M, source.F_RV, source.F_NM, F_VS, Z1};
            const ScenarioRecord record = map_record(scenario, r.rupture, V_S30, distances);
            const ScenarioOutcome o = evaluate_scenario(record);
            // Keeps the first refusal only. The results are still returned, so they must not be
            // relied on until result.error is tested at the end of the rupture's evaluations.
            if (o.status != ScenarioStatus::ok && !result.error) {
                result.error = {FieldsProblem::scenario_refused,
                                "the rupture of M " + std::to_string(r.M) + " at " + std::to_string(r.along_strike) +
                                    " km along the strike and " + std::to_string(r.down_dip) +
                                    " km down the dip, at the site (" + std::to_string(east) + ", " +
                                    std::to_string(north) + "): " + scenario_message(record, o)};
            }
            return o.results;
        };
        const ModelResults star = outcome(T_star);
        for (std::size_t i = 0; i < P; ++i) {
            const ModelResults w = outcome(PERIOD[i]);
            ln_psa[j * P + i] = std::log(static_cast<double>(w.PSA));
            sigma[j * P + i] = static_cast<double>(w.Total_Sigma);
        }
        if (result.error) return result;
        // How many total sigmas the level lies above this rupture's median at T*: a PSA of 0.1 g,
        // a level of 0.2 g and a sigma of 0.6 give ln 2 / 0.6 = 1.155.
        eps[j] = (std::log(level) - std::log(static_cast<double>(star.PSA))) / static_cast<double>(star.Total_Sigma);
        contribution[j] = r.rate * exceedance(eps[j], static_cast<double>(star.PSA) > level, truncation);
        total += contribution[j];
    }
    // Also catches a source with no ruptures, a level beyond the truncation for every rupture, and
    // a NaN total. Without it the weights below would divide by zero.
    if (!(total > 0.0)) {
        return fail(FieldsProblem::bad_level, "no rupture of the source exceeds the level at this site: nothing to "
                                              "condition on");
    }
    SourceConditionalSpectrum& cs = result.value;
    cs.rate = total;
    cs.ruptures = J;
    for (std::size_t j = 0; j < J; ++j) cs.mean_epsilon += contribution[j] / total * eps[j];
    for (std::size_t i = 0; i < P; ++i) {
        const double rho = period_correlation(periods[i], T0);
        // Rupture j's mean ln PSA given that T* sits at the level. Where PERIOD is T_star itself,
        // rho is 1 and this reduces to ln level for every rupture, up to rounding.
        const auto mu = [&](std::size_t j) { return ln_psa[j * P + i] + rho * eps[j] * sigma[j * P + i]; };
        double mean = 0.0, variance = 0.0;
        for (std::size_t j = 0; j < J; ++j) mean += contribution[j] / total * mu(j);
        for (std::size_t j = 0; j < J; ++j) {
            // Variance of a mixture: each rupture's own conditional variance plus its mean's
            // squared distance from the overall mean, which is why the mean needs a complete loop
            // first. Two equal weights with s = 0.3 and means -1 and -2 give 0.09 + 0.25 = 0.34.
            const double s = sigma[j * P + i] * std::sqrt(1.0 - rho * rho), d = mu(j) - mean;
            variance += contribution[j] / total * (s * s + d * d);
        }
        cs.rho.push_back(rho);
        cs.mean_ln_PSA.push_back(mean);
        cs.sd_ln_PSA.push_back(std::sqrt(variance));
    }
    return result;
} catch (const std::bad_alloc&) {
    return {{}, {FieldsProblem::out_of_memory, "not enough memory for the conditional spectrum"}};
}

}  // namespace orvika
