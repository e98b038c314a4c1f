// The within-event model's factorisation: the periods' correlation and, for
// each period, the sites' (Cholesky) or the grid's (circulant embedding).

#include <orvika/fields.hpp>
#include <orvika/scenario.hpp>
#include <orvika/thread_pool.hpp>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <new>
#include <string>

#include "core/fields/circulant.hpp"
#include "core/fields/correlation_decimal.hpp"
#include "core/fields/draws.hpp"
#include "core/fields/exact_maths.hpp"
#include "core/fields/site_cholesky.hpp"
#include "core/fields/small_cholesky.hpp"
#include "core/scenario_checks.hpp"

namespace orvika {
namespace {

// A period in a message: the shortest decimal that rounds back to it.
std::string decimal(double x) {
    char text[32];
    const float f = static_cast<float>(x);
    // The look-up is handed the magnitude and the sign is put back afterwards, so -0.2 is looked
    // up as 0.2 and negated; zero and NaN fail the test and take the second branch.
    const double d = f > 0.0f ? fields::correlation_decimal(f) : -fields::correlation_decimal(-f);
    // Where the look-up gives NaN the message shows x itself; nine significant digits tell any two
    // floats apart.
    std::snprintf(text, sizeof text, "%.9g", std::isnan(d) ? x : d);
    for (char& c : text)
        if (c == ',') c = '.';  // a locale's decimal comma
    return text;
}

// Appends to periods as it goes, so the caller passes it in empty; after a refusal it holds the
// periods accepted before the bad one.
FieldsError check_periods(std::span<const float> PERIOD, std::vector<double>& periods) {
    if (PERIOD.empty()) return {FieldsProblem::no_periods, "fields need at least one PERIOD"};
    for (float p : PERIOD) {
        const double T = correlation_period(p);
        if (std::isnan(T) || find_period(p) == 0) {
            return {FieldsProblem::period_code,
                    "PERIOD " + decimal(static_cast<double>(p)) +
                        (p == -2.0f ? " has no spectral period" : " is not a period of the table") +
                        ": fields and spectra take the table's periods 0.01 to 10 s, or -1 for 0.01 s"};
        }
        periods.push_back(T);
    }
    return {};
}

// Evenly spaced within a part in 1e9 of the axis's span.
bool even_axis(const std::vector<double>& axis, double& spacing) {
    // A single point has no spacing to measure, so a positive stand-by of 1 is taken.
    if (axis.size() < 2) {
        spacing = 1.0;
        return true;
    }
    const double n = static_cast<double>(axis.size() - 1);
    spacing = (axis.back() - axis.front()) / n;
    // Written as a negated comparison so that a NaN spacing is refused along with a zero one.
    if (!(std::fabs(spacing) > 0.0)) return false;
    const double tolerance = 1e-9 * std::fabs(axis.back() - axis.front());
    // Each point is held against the line from the first point, not against its neighbour, so
    // small errors cannot add up unseen. The axis 0, 1, 2.1, 3 has spacing 1 and tolerance 3e-9;
    // its third point is 0.1 off and the axis is refused.
    for (std::size_t i = 0; i < axis.size(); ++i)
        if (!(std::fabs(axis[i] - (axis.front() + spacing * static_cast<double>(i))) <= tolerance)) return false;
    // A falling axis passes too and gives its spacing as a positive number.
    spacing = std::fabs(spacing);
    return true;
}

FieldsError check_sites(const FieldSites& sites) {
    if (!sites.grid && sites.east.size() != sites.north.size())
        return {FieldsProblem::bad_sites, "east and north must be of one length"};
    if (sites.count() == 0) return {FieldsProblem::bad_sites, "fields need at least one site"};
    for (const auto* axis : {&sites.east, &sites.north})
        for (double v : *axis)
            if (!std::isfinite(v)) return {FieldsProblem::bad_sites, "a site's coordinate is not finite"};
    return {};
}

FieldsError factor_cholesky(const FieldSites& sites, double b, const fields::Workers& workers, std::vector<double>& out) {
    const std::size_t n = sites.count();
    out.assign(fields::packed_offset(n), 0.0);
    // A grid's sites are numbered along east first: with 3 east values, site 4 is east[1],
    // north[1].
    const auto at = [&](std::size_t i) -> EastNorth {
        if (!sites.grid) return {sites.east[i], sites.north[i]};
        return {sites.east[i % sites.east.size()], sites.north[i / sites.east.size()]};
    };
    // Row i is written by the slice that holds i, so the threads write apart and need no lock.
    fields::parallel_slices(workers, n, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const EastNorth p = at(i);
            double* row = out.data() + fields::packed_offset(i);
            for (std::size_t j = 0; j <= i; ++j) {
                const EastNorth q = at(j);
                const double de = p.east - q.east, dn = p.north - q.north;
                // At distance 0 the exponent is 0, which puts 1 on the diagonal; at distance b it
                // is -3, a correlation of about 0.05. Two sites at one place get equal rows, and
                // the later one's pivot comes down to about 0.
                row[j] = fields::exact_exp(-3.0 * std::sqrt(de * de + dn * dn) / b);
            }
        }
    });
    const std::size_t bad = fields::cholesky_packed(out.data(), n, workers);
    if (bad < n) {
        return {FieldsProblem::not_positive_definite,
                "the sites' correlation is singular at site " + std::to_string(bad) +
                    " (a site at the place of another, or closer than the correlation can tell apart)"};
    }
    return {};
}

}  // namespace

FieldsResult<WithinEventFactor> factor_within_event(const FieldSites& sites, std::span<const float> PERIOD,
                                                    bool vs30_clustered, FieldMethod method, ThreadPool& pool) try {
    FieldsResult<WithinEventFactor> result;
    WithinEventFactor& f = result.value;
    const fields::Workers workers{pool, std::size_t{pool.threads()} + 1};
    if ((result.error = check_periods(PERIOD, f.periods))) return result;
    if ((result.error = check_sites(sites))) return result;
    // Settled before it is stored, so f.method names the method used and not automatic.
    if (method == FieldMethod::automatic) method = sites.grid ? FieldMethod::circulant : FieldMethod::cholesky;
    f.method = method;
    f.sites = sites;
    f.vs30_clustered = vs30_clustered;
    const std::size_t P = f.periods.size();
    f.period_cholesky.resize(P * P);
    for (std::size_t i = 0; i < P; ++i)
        for (std::size_t j = 0; j < P; ++j)
            f.period_cholesky[i * P + j] = period_correlation(f.periods[i], f.periods[j]);
    // Two periods with correlation 1 leave the second pivot at 1 - 1 x 1 = 0, which is refused.
    if (!fields::small_cholesky(f.period_cholesky.data(), P)) {
        result.error = {FieldsProblem::not_positive_definite,
                        "the periods' correlation matrix is not positive definite: leave out periods that lie too close"};
        return result;
    }
    double dy = 0.0, dx = 0.0;
    if (method == FieldMethod::circulant) {
        if (!sites.grid) {
            result.error = {FieldsProblem::bad_method,
                            "circulant embedding needs a regular grid (east_axis and north_axis); a list of sites "
                            "takes method=\"cholesky\""};
            return result;
        }
        if (!even_axis(sites.east, dx) || !even_axis(sites.north, dy)) {
            result.error = {FieldsProblem::bad_sites, "circulant embedding needs evenly spaced grid axes"};
            return result;
        }
    } else if (sites.count() > cholesky_site_limit) {
        // Each period's packed factor takes n(n + 1)/2 doubles, so the refusal comes before that
        // memory is asked for. A grid for which Cholesky was named meets the limit too.
        result.error = {FieldsProblem::too_many_sites,
                        "Cholesky factorisation holds at most " + std::to_string(cholesky_site_limit) +
                            " sites, not " + std::to_string(sites.count()) +
                            "; a regular grid takes method=\"circulant\" (circulant embedding)"};
        return result;
    }
    if (method == FieldMethod::cholesky) {
        for (std::size_t j = 0; j < P; ++j) {
            // The factor is built in place at the end of the list, so site_factors keeps the order
            // of f.periods.
            f.site_factors.emplace_back();
            const double b = spatial_range(f.periods[j], vs30_clustered);
            if ((result.error = factor_cholesky(sites, b, workers, f.site_factors.back()))) return result;
        }
        return result;
    }
    std::vector<double> ranges;
    for (double T : f.periods) ranges.push_back(spatial_range(T, vs30_clustered));
    // Rows run north and columns east, so the north count and dy come before the east count and
    // dx.
    auto e = fields::embed_grid(sites.north.size(), sites.east.size(), dy, dx, ranges, workers);
    if ((result.error = std::move(e.error))) return result;
    f.embedding_rows = e.value.rows;
    f.embedding_columns = e.value.columns;
    f.site_factors = std::move(e.value.roots);
    return result;
} catch (const std::bad_alloc&) {
    // The partly filled result is out of scope here, so a new one with an empty value carries the
    // error.
    return {{}, {FieldsProblem::out_of_memory, "not enough memory for the fields' factorisation"}};
}

FieldsResult<WithinEventFactor> factor_within_event(const FieldSites& sites, std::span<const float> PERIOD,
                                                    bool vs30_clustered, FieldMethod method, unsigned threads) {
    // The calling thread works as well, so the pool is one short: 4 threads make a pool of 3,
    // which the other overload counts as 3 + 1 workers. Zero takes usable_cpus() instead.
    ThreadPool pool((threads != 0 ? threads : usable_cpus()) - 1);
    return factor_within_event(sites, PERIOD, vs30_clustered, method, pool);
}

}  // namespace orvika
