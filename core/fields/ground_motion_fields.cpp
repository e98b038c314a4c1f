// Fields of ground motion: the record step at every site and period, and
// its median moved by each realization's between- and within-event terms.

#include <orvika/fields.hpp>
#include <orvika/scenario.hpp>
#include <orvika/thread_pool.hpp>

#include <cmath>
#include <limits>
#include <new>

#include "core/fields/draws.hpp"
#include "base/fl.hpp"

namespace orvika {

// Turns one rupture scenario into simulated PSA fields, and one scenario record into a conditional
// spectrum. The field path checks that periods and V_S30 fit the factorisation, draws the
// residuals, evaluates the median and sigmas at every period and site, then combines the two for
// each realization. PSA and epsilon share the layout realization, period, site, while outcomes
// hold period, site only. An overload taking a thread count builds a pool and forwards to this
// one; the conditional spectrum works serially and takes its epsilon from the caller.
FieldsResult<GroundMotionFields> ground_motion_fields(const Rupture& rupture, const MapScenario& scenario,
                                                      std::span<const float> PERIOD,
                                                      std::span<const float> V_S30,
                                                      const WithinEventFactor& factor, const FieldDraw& draw,
                                                      ThreadPool& pool) try {
    FieldsResult<GroundMotionFields> result;
    const std::size_t P = factor.periods.size(), S = factor.sites.count();
    bool same = PERIOD.size() == P;
    // Compared as spectral periods, so -1 matches a factorisation at 0.01 s. A PERIOD with no
    // spectral period becomes NaN, which equals nothing and is refused.
    for (std::size_t i = 0; same && i < P; ++i) same = correlation_period(PERIOD[i]) == factor.periods[i];
    if (!same) {
        result.error = {FieldsProblem::factor_mismatch, "the periods are not those of the factorisation"};
        return result;
    }
    if (V_S30.size() != 1 && V_S30.size() != S) {
        result.error = {FieldsProblem::factor_mismatch, "V_S30 must be one value or one for each site"};
        return result;
    }
    if (rupture_problem(rupture) != RuptureProblem::none) {
        result.error = {FieldsProblem::bad_sites, std::string("not a rupture: ") +
                                                      std::string(rupture_problem_text(rupture_problem(rupture)))};
        return result;
    }
    // One slice for each pool thread and one for the calling thread.
    const fields::Workers workers{pool, std::size_t{pool.threads()} + 1};
    // Drawn before any ground motion is evaluated, so a refused draw ends the call early with its
    // own error.
    auto residuals = draw_residual_fields(factor, draw, pool);
    if ((result.error = std::move(residuals.error))) return result;
    GroundMotionFields& g = result.value;
    g.residuals = std::move(residuals.value);
    g.outcomes.resize(P * S);
    // Distance columns reused by every period's call; they are not part of the result.
    std::vector<float> R_Rup(S), R_JB(S), R_x(S);
    for (std::size_t i = 0; i < P; ++i) {
        MapScenario at = scenario;
        at.PERIOD = PERIOD[i];
        // Period i owns the S consecutive outcomes from i * S, the same indexing the combining
        // loop reads back.
        const MapColumns columns{R_Rup, R_JB, R_x, std::span(g.outcomes).subspan(i * S, S)};
        if (factor.sites.grid) {
            ground_motion_grid(rupture, at, factor.sites.east, factor.sites.north, V_S30, columns, pool);
        } else {
            ground_motion_sites(rupture, at, factor.sites.east, factor.sites.north, V_S30, columns, pool);
        }
    }
    const std::size_t R = draw.realizations;
    g.PSA.resize(R * P * S);
    // Each index is one (realization, period) pair, ri = realization * P + period: with P = 3, ri
    // = 7 is realization 2, period 1. It writes only its own S values, so slices never share an
    // output element and the split does not change the numbers.
    fields::parallel_slices(workers, R * P, [&](std::size_t begin, std::size_t end) {
        for (std::size_t ri = begin; ri < end; ++ri) {
            const std::size_t i = ri % P;
            // One between-event term for the whole field, shared by all its sites; epsilon below
            // varies by site.
            const double eta = g.residuals.eta[ri];
            for (std::size_t s = 0; s < S; ++s) {
                const ScenarioOutcome& o = g.outcomes[i * S + s];
                float& psa = g.PSA[ri * S + s];
                // A refused site becomes NaN in every realization without failing the call; its
                // status stays in outcomes.
                if (o.status != ScenarioStatus::ok) {
                    psa = std::numeric_limits<float>::quiet_NaN();
                    continue;
                }
                const ModelResults& w = o.results;
                const double p = 1.0 + static_cast<double>(w.NL0);
                // The shift in ln PSA. NL0 = -0.2, Tau = 0.4, eta = 1, Sigma_N0 = 0.5 and epsilon
                // = -0.5 give 0.8 * 0.4 - 0.25 = 0.07, so the median is multiplied by about 1.073.
                const double lift = p * static_cast<double>(w.Tau) * eta +
                                    static_cast<double>(w.Sigma_N0) * static_cast<double>(g.residuals.epsilon[ri * S + s]);
                psa = fl(std::exp(std::log(static_cast<double>(w.PSA)) + lift));
            }
        }
    });
    return result;
} catch (const std::bad_alloc&) {
    return {{}, {FieldsProblem::out_of_memory, "not enough memory for the ground-motion fields"}};
}

FieldsResult<GroundMotionFields> ground_motion_fields(const Rupture& rupture, const MapScenario& scenario,
                                                      std::span<const float> PERIOD,
                                                      std::span<const float> V_S30,
                                                      const WithinEventFactor& factor, const FieldDraw& draw,
                                                      unsigned threads) {
    // The caller works too, hence one thread fewer in the pool; 0 asks for all usable CPUs.
    ThreadPool pool((threads != 0 ? threads : usable_cpus()) - 1);
    return ground_motion_fields(rupture, scenario, PERIOD, V_S30, factor, draw, pool);
}

FieldsResult<ConditionalSpectrum> conditional_spectrum(const ScenarioRecord& record, std::span<const float> PERIOD,
                                                       float T_star, double epsilon) try {
    FieldsResult<ConditionalSpectrum> result;
    if (PERIOD.empty()) {
        result.error = {FieldsProblem::no_periods, "a conditional spectrum needs at least one PERIOD"};
        return result;
    }
    if (!std::isfinite(epsilon)) {
        result.error = {FieldsProblem::bad_level, "epsilon must be a finite number of standard deviations"};
        return result;
    }
    // Evaluates the record with only its period replaced. A period without a spectral period is
    // reported ahead of any refusal by the scenario, so the message names the period first.
    const auto outcome_at = [&](float period, FieldsError& error) {
        ScenarioRecord r = record;
        r.PERIOD = period;
        const ScenarioOutcome o = evaluate_scenario(r);
        if (std::isnan(correlation_period(period))) {
            error = {FieldsProblem::period_code,
                     "PERIOD " + std::to_string(period) +
                         " has no spectral period: conditional spectra take the table's periods 0.01 to 10 s, or "
                         "-1 for 0.01 s"};
        } else if (o.status != ScenarioStatus::ok) {
            error = {FieldsProblem::scenario_refused, scenario_message(r, o)};
        }
        return o;
    };
    // Evaluated for its error alone: epsilon is given, so the PSA at T_star does not enter the
    // spectrum.
    const ScenarioOutcome star = outcome_at(T_star, result.error);
    if (result.error) {
        result.error.message = "T_star: " + result.error.message;
        return result;
    }
    const double T0 = correlation_period(T_star);
    ConditionalSpectrum& cs = result.value;
    for (float period : PERIOD) {
        const ScenarioOutcome o = outcome_at(period, result.error);
        // Stops at the first refused PERIOD. Earlier periods may already be in the vectors, so
        // callers must test error before reading value.
        if (result.error) return result;
        const double rho = period_correlation(correlation_period(period), T0);
        const double sigma = static_cast<double>(o.results.Total_Sigma);
        cs.rho.push_back(rho);
        // Median shifted by the correlated part of epsilon: rho = 0.5, epsilon = 2 and sigma = 0.6
        // raise ln PSA by 0.6 and leave a standard deviation of 0.6 * sqrt(0.75) = 0.52. At
        // T_star's own period rho is exactly 1 and the deviation is 0.
        cs.mean_ln_PSA.push_back(std::log(static_cast<double>(o.results.PSA)) + rho * epsilon * sigma);
        cs.sd_ln_PSA.push_back(sigma * std::sqrt(1.0 - rho * rho));
        cs.outcomes.push_back(o);
    }
    (void)star;
    return result;
} catch (const std::bad_alloc&) {
    return {{}, {FieldsProblem::out_of_memory, "not enough memory for the conditional spectrum"}};
}

}  // namespace orvika
