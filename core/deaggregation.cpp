// The deaggregation of one site's rate of exceedance at one level: each
// rupture's contribution in bins of magnitude, distance and epsilon, with the
// contributions' means. The site's scenarios are few (one a rupture), so they
// go through the record step one by one, in the source's order.

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include <orvika/hazard.hpp>
#include <orvika/scenario.hpp>

#include "core/hazard_inputs.hpp"
#include "core/normal_tail.hpp"
#include "core/hazard_words.hpp"

namespace orvika {
namespace {

using namespace hazard_detail;

// Gives an empty string for usable edges, else the first problem found. Equal neighbours are
// refused, as they would make an empty bin: {5, 6, 6} fails at edge 2. Infinite edges pass.
std::string edges_problem(const char* name, std::span<const double> edges) {
    if (edges.size() < 2)
        return std::string(name) + " has " + number(static_cast<double>(edges.size())) +
               " edges: bins need at least two";
    for (std::size_t k = 0; k < edges.size(); ++k) {
        if (std::isnan(edges[k])) return std::string(name) + " edge " + number(static_cast<double>(k)) + " is NaN";
        if (k > 0 && !(edges[k] > edges[k - 1]))
            return std::string(name) + " edge " + number(static_cast<double>(k)) + " (" + number(edges[k]) +
                   ") is not above edge " + number(static_cast<double>(k - 1)) + " (" + number(edges[k - 1]) +
                   "): bin edges must be strictly increasing";
    }
    return {};
}

// The bin holding x: [edges[k], edges[k + 1]), the outermost edges standing
// for -inf and +inf.
std::size_t bin_of(std::span<const double> edges, double x) noexcept {
    // Only the inner edges are searched, which is what opens the first and last bins. For edges
    // {5, 6, 7, 8} the search runs over {6, 7}: 4.2 falls in bin 0, 6 in bin 1 and 9 in bin 2. The
    // edges must number at least two, or the subtraction wraps; edges_problem ensures that
    // beforehand.
    const auto inner = edges.subspan(1, edges.size() - 2);
    return static_cast<std::size_t>(std::upper_bound(inner.begin(), inner.end(), x) - inner.begin());
}

// The limits of the bins as bin_of understands them, with the outermost at infinity, so that the
// epsilon bins together cover the whole line and no part of a rupture's rate is lost.
double edge(std::span<const double> edges, std::size_t k) noexcept {
    if (k == 0) return -std::numeric_limits<double>::infinity();
    if (k + 1 == edges.size()) return std::numeric_limits<double>::infinity();
    return edges[k];
}

double normal_density(double x) noexcept {
    return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi);
}

// E[eps | eps > a] for the normal truncated at +-n.
double mean_exceeding(double a, const TailCut& t) noexcept {
    // The integral of x times the normal density from low to n is density(low) - density(n);
    // dividing by the probability between them gives the mean. Without truncation and from a = 0
    // that is 0.3989 / 0.5 = 0.798.
    const double low = std::max(a, -t.n);
    const double tail = normal_tail(low) - t.tail;
    // Nothing is left above low once it reaches the cut, and the test also stops a NaN; either way
    // the division below is avoided.
    if (!(tail > 0.0)) return 0.0;
    const double top = std::isinf(t.n) ? 0.0 : normal_density(t.n);
    return (normal_density(low) - top) / tail;
}

Deaggregation failed(std::string why) {
    Deaggregation d;
    d.tally.error = std::move(why);
    return d;
}

}  // namespace

// The inputs are checked in turn and the first problem is returned before any rupture is
// evaluated. The try block spans the whole body, so running out of memory also comes back as an
// error in the tally and not as an exception.
Deaggregation deaggregate(const FaultSource& source, const HazardSites& site, float period, double level,
                          const DeaggregationBins& bins, const HazardOptions& options) try {
    if (auto p = fault_source_problem(source); !p.empty()) return failed(p);
    if (auto p = sites_problem(site); !p.empty()) return failed(p);
    if (site.east.size() != 1)
        return failed(number(static_cast<double>(site.east.size())) + " sites: a deaggregation is of one site");
    if (!(level > 0.0) || !std::isfinite(level))
        return failed("the level is " + number(level) + ": it must be a finite motion above 0");
    if (auto p = truncation_problem(options.truncation); !p.empty()) return failed(p);
    if (auto p = edges_problem("magnitude_bins", bins.magnitude); !p.empty()) return failed(p);
    if (auto p = edges_problem("distance_bins", bins.distance); !p.empty()) return failed(p);
    if (auto p = edges_problem("epsilon_bins", bins.epsilon); !p.empty()) return failed(p);
    FloatingRuptures ruptures = floating_ruptures(source);
    if (!ruptures.error.empty()) return failed(std::move(ruptures.error));

    Deaggregation d;
    d.magnitude_bins = bins.magnitude.size() - 1;
    d.distance_bins = bins.distance.size() - 1;
    d.epsilon_bins = bins.epsilon.size() - 1;
    // One flat array with epsilon running fastest, then distance, then magnitude; the cell pointer
    // and the modal indices below both rely on this order.
    d.rate.assign(d.magnitude_bins * d.distance_bins * d.epsilon_bins, 0.0);
    const TailCut t = tail_cut(options.truncation);
    const bool no_scatter = options.truncation == 0.0;
    const double ln_level = std::log(level);
    double sum_M = 0.0, sum_R = 0.0, sum_eps = 0.0, sum_exceeding = 0.0;
    for (std::size_t r = 0; r < ruptures.ruptures.size(); ++r) {
        const FloatingRupture& rupture = ruptures.ruptures[r];
        const SiteDistances distances = site_distances(rupture.rupture, site.east[0], site.north[0]);
        const ScenarioRecord record = hazard_record(source, rupture, site, 0, period, distances);
        const ScenarioOutcome outcome = evaluate_scenario(record);
        if (outcome.status != ScenarioStatus::ok) {
            // A skipped rupture is counted but adds no rate, so the total and the means describe
            // the remaining ruptures only. Without the option, the first refusal ends the whole
            // deaggregation.
            if (options.skip_invalid) {
                ++d.tally.skipped;
                continue;
            }
            return failed(refused_scenario(r, rupture, site, 0, record, outcome));
        }
        const float PSA = outcome.results.PSA, sigma = outcome.results.Total_Sigma;
        // How many standard deviations the level lies above the median in ln units. For a PSA of
        // 0.1, a sigma of 0.5 and a level of 0.2 it is ln 2 / 0.5 = 1.386.
        const double eps = (ln_level - std::log(static_cast<double>(PSA))) / static_cast<double>(sigma);
        // Without scatter the motion is exactly the median, so the rupture gives its full rate or
        // none. A median equal to the level does not exceed it.
        const bool step = no_scatter || sigma == 0.0f;
        const double c = step ? (static_cast<double>(PSA) > level ? rupture.rate : 0.0)
                              : rupture.rate * normal_exceedance(eps, t);
        if (!(c > 0.0)) continue;
        const double R = bins.metric == DeaggregationDistance::R_JB ? distances.R_JB : distances.R_Rup;
        double* const cell = d.rate.data() + (bin_of(bins.magnitude, rupture.M) * d.distance_bins +
                                              bin_of(bins.distance, R)) * d.epsilon_bins;
        // With no scatter there is nothing to spread, and the full rate goes to the bin that holds
        // epsilon 0.
        if (step) {
            cell[bin_of(bins.epsilon, 0.0)] += c;
        } else {
            for (std::size_t k = 0; k < d.epsilon_bins; ++k) {
                // Each bin gets the part of the normal that lies inside it, above eps and within
                // the truncation. With eps = 1.386 and edges {0, 1, 2, 3}, bin 0 ends at 1 and
                // gets nothing, bin 1 gets 1.386 to 2, and bin 2 gets 2 up to the cut.
                const double low = std::max({edge(bins.epsilon, k), eps, -t.n});
                const double high = std::min(edge(bins.epsilon, k + 1), t.n);
                if (low < high) cell[k] += rupture.rate * (normal_between(low, high) / t.mass);
            }
            sum_exceeding += c * mean_exceeding(eps, t);
        }
        d.total_rate += c;
        sum_M += c * static_cast<double>(rupture.M);
        sum_R += c * R;
        sum_eps += c * eps;
    }
    // When no rupture exceeds the level there is no rate to weight by, and the means are NaN. The
    // mean of the exceeding epsilon is NaN at truncation 0 as well.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const bool exceeded = d.total_rate > 0.0;
    d.mean_M = exceeded ? sum_M / d.total_rate : nan;
    d.mean_R = exceeded ? sum_R / d.total_rate : nan;
    d.mean_epsilon = exceeded ? sum_eps / d.total_rate : nan;
    d.mean_epsilon_exceeding = exceeded && !no_scatter ? sum_exceeding / d.total_rate : nan;
    // The first of equal maxima wins, so a tie goes to the lower index, and an array of zeros
    // gives bin 0 on all three axes.
    const auto mode = static_cast<std::size_t>(std::max_element(d.rate.begin(), d.rate.end()) - d.rate.begin());
    // Undoes the flat index. With 3 distance and 4 epsilon bins, cell 31 is magnitude 31 / 12 = 2,
    // distance 7 % 3 = 1 and epsilon 31 % 4 = 3; back again, (2 * 3 + 1) * 4 + 3 = 31.
    d.modal_M = mode / (d.distance_bins * d.epsilon_bins);
    d.modal_R = mode / d.epsilon_bins % d.distance_bins;
    d.modal_epsilon = mode % d.epsilon_bins;
    return d;
} catch (const std::bad_alloc&) {
    return failed("out of memory for the deaggregation");
}

}  // namespace orvika
