// The magnitude distributions: lists of magnitudes and their annual rates.

#include <cmath>
#include <limits>
#include <new>
#include <string>

#include <orvika/hazard.hpp>

#include "core/normal_tail.hpp"
#include "core/hazard_words.hpp"

namespace orvika {
namespace {

using hazard_detail::number;

// A refusal travels as a list whose error is set and whose magnitudes are empty, so whoever takes
// a list must look at error before its rates.
MagnitudeList failed(std::string why) {
    MagnitudeList list;
    list.error = std::move(why);
    return list;
}

// The finite test comes first because a NaN compares false with 0 and would pass the sign test.
// The result is empty when the rate may be used; 0 is accepted.
std::string rate_problem(const char* name, double rate) {
    if (!std::isfinite(rate)) return std::string(name) + " is " + number(rate) + ": an annual rate must be a finite number";
    if (rate < 0.0) return std::string(name) + " is " + number(rate) + ": an annual rate must be 0 or more";
    return {};
}

std::string magnitude_problem(const char* name, double M) {
    if (!std::isfinite(M)) return std::string(name) + " is " + number(M) + ": a magnitude must be a finite number";
    return {};
}

// The binned range's problem, or the number of bins.
struct BinCount {
    // Stays 0 whenever error is set, so callers test error before they use it.
    std::size_t n = 0;
    std::string error;
};

// Accepts only a range that splits into whole bins: 5 to 6.5 by 0.5 gives 3, while by 0.4 it gives
// 3.75 and is refused.
BinCount bin_count(double m_min, double m_max, double bin_width) {
    BinCount out;
    if (auto p = magnitude_problem("m_min", m_min); !p.empty()) return {0, p};
    if (auto p = magnitude_problem("m_max", m_max); !p.empty()) return {0, p};
    if (!(m_min < m_max))
        return {0, "m_min (" + number(m_min) + ") is not below m_max (" + number(m_max) +
                       "): a magnitude range needs m_min < m_max"};
    if (!(bin_width > 0.0) || !std::isfinite(bin_width))
        return {0, "bin_width is " + number(bin_width) + ": a bin width must be a finite number above 0"};
    const double bins = (m_max - m_min) / bin_width;
    const double whole = std::round(bins);
    // The tolerance lets through the rounding of widths such as 0.1. The negated comparison also
    // refuses an infinite quotient, whose difference from itself is NaN. A width far above the
    // range gives a quotient that rounds to 0, which only the second test catches.
    if (!(std::fabs(bins - whole) <= 1e-9) || whole < 1.0)
        return {0, "bin_width " + number(bin_width) + " does not divide m_max - m_min = " + number(m_max - m_min) +
                       " into whole bins (" + number(bins) + " bins)"};
    // Tested before the cast, so the count fits a size_t and bounds what the callers reserve.
    if (whole > 1e6) return {0, "bin_width " + number(bin_width) + " makes " + number(whole) + " bins, more than 1e6"};
    out.n = static_cast<std::size_t>(whole);
    return out;
}

// Edges are computed from k instead of by adding widths up, so rounding does not build up along
// the range.
double bin_low(double m_min, double bin_width, std::size_t k) { return m_min + static_cast<double>(k) * bin_width; }

double bin_centre(double m_min, double bin_width, std::size_t k) {
    return m_min + (static_cast<double>(k) + 0.5) * bin_width;
}

}  // namespace

MagnitudeList single_magnitude(double M, double rate) try {
    if (auto p = magnitude_problem("M", M); !p.empty()) return failed(p);
    if (auto p = rate_problem("rate", rate); !p.empty()) return failed(p);
    MagnitudeList list;
    list.magnitudes.push_back({M, rate});
    return list;
} catch (const std::bad_alloc&) {
    return failed("out of memory for the magnitudes");
}

// Shares the annual rate out among the bins in proportion to e^(-beta m), each bin standing at its
// centre. With b = 1, a range of 5 to 7 and width 1, whole is 0.99 and the shares are 0.9 / 0.99 =
// 0.909 at 5.5 and 0.09 / 0.99 = 0.091 at 6.5; together they make 1.
MagnitudeList truncated_exponential(double m_min, double m_max, double b, double rate, double bin_width) try {
    const BinCount bins = bin_count(m_min, m_max, bin_width);
    if (!bins.error.empty()) return failed(bins.error);
    if (!std::isfinite(b) || b < 0.0) return failed("b is " + number(b) + ": the b-value must be a finite number, 0 or more");
    if (auto p = rate_problem("rate", rate); !p.empty()) return failed(p);
    MagnitudeList list;
    list.magnitudes.reserve(bins.n);
    const double beta = b * std::log(10.0);
    const double range = m_max - m_min;
    // 1 - e^(-beta range), without the cancellation near b = 0.
    const double whole = -std::expm1(-beta * range);
    for (std::size_t k = 0; k < bins.n; ++k) {
        // Both edges are offsets above m_min, not magnitudes, to match whole, which is taken over
        // range.
        const double lo = static_cast<double>(k) * bin_width;
        // The last bin closes at range itself, so the shares add up to the whole even where the
        // product of count and width rounds differently.
        const double hi = k + 1 == bins.n ? range : static_cast<double>(k + 1) * bin_width;
        double share;
        // At b = 0 whole is 0 and the general formula would be 0 / 0; the density is then flat and
        // a bin's share is its part of the range.
        if (b == 0.0) {
            share = (hi - lo) / range;
        } else {
            // e^(-beta lo) - e^(-beta hi) = e^(-beta lo) (1 - e^(-beta (hi - lo))).
            share = std::exp(-beta * lo) * -std::expm1(-beta * (hi - lo)) / whole;
        }
        list.magnitudes.push_back({bin_centre(m_min, bin_width, k), rate * share});
    }
    return list;
} catch (const std::bad_alloc&) {
    return failed("out of memory for the magnitudes");
}

// Each bin gets the normal's probability between its edges, divided by that of the whole range, so
// the bins' rates add up to rate but for rounding. A mean midway between m_min and m_max with two
// bins gives each half. The mean itself may lie outside the range.
MagnitudeList truncated_normal(double mean, double sigma, double m_min, double m_max, double rate,
                               double bin_width) try {
    const BinCount bins = bin_count(m_min, m_max, bin_width);
    if (!bins.error.empty()) return failed(bins.error);
    if (auto p = magnitude_problem("mean", mean); !p.empty()) return failed(p);
    if (!(sigma > 0.0) || !std::isfinite(sigma))
        return failed("sigma is " + number(sigma) + ": a standard deviation must be a finite number above 0");
    if (auto p = rate_problem("rate", rate); !p.empty()) return failed(p);
    const auto z = [mean, sigma](double m) { return (m - mean) / sigma; };
    // normal_between needs its arguments in order, which m_min < m_max and a sigma above 0 ensure.
    const double whole = hazard_detail::normal_between(z(m_min), z(m_max));
    // A range far out in the tail underflows to 0 and could not be divided by: mean 5, sigma 0.1
    // and a range of 9 to 10 put z at 40 to 50, where both tails are 0.
    if (!(whole > 0.0))
        return failed("the normal of mean " + number(mean) + " and sigma " + number(sigma) +
                      " has no probability in doubles between m_min and m_max");
    MagnitudeList list;
    list.magnitudes.reserve(bins.n);
    for (std::size_t k = 0; k < bins.n; ++k) {
        const double lo = bin_low(m_min, bin_width, k);
        const double hi = k + 1 == bins.n ? m_max : bin_low(m_min, bin_width, k + 1);
        list.magnitudes.push_back({bin_centre(m_min, bin_width, k),
                                   rate * (hazard_detail::normal_between(z(lo), z(hi)) / whole)});
    }
    return list;
} catch (const std::bad_alloc&) {
    return failed("out of memory for the magnitudes");
}

// Keeps the table's order and its repeated magnitudes as given; the first bad entry refuses the
// whole table.
MagnitudeList tabulated_magnitudes(std::span<const double> magnitudes, std::span<const double> rates) try {
    if (magnitudes.size() != rates.size())
        return failed(number(static_cast<double>(magnitudes.size())) + " magnitudes and " +
                      number(static_cast<double>(rates.size())) + " rates: a table needs one rate for each magnitude");
    if (magnitudes.empty()) return failed("the table is empty: it needs at least one magnitude");
    MagnitudeList list;
    list.magnitudes.reserve(magnitudes.size());
    for (std::size_t k = 0; k < magnitudes.size(); ++k) {
        // Entries are counted from 0 in the messages. The cast picks the double overload of
        // number, as an integer would be ambiguous between double and float.
        const std::string at = " " + number(static_cast<double>(k));
        if (auto p = magnitude_problem(("magnitude" + at).c_str(), magnitudes[k]); !p.empty()) return failed(p);
        if (auto p = rate_problem(("rate" + at).c_str(), rates[k]); !p.empty()) return failed(p);
        list.magnitudes.push_back({magnitudes[k], rates[k]});
    }
    return list;
} catch (const std::bad_alloc&) {
    return failed("out of memory for the magnitudes");
}

// In N m. M 6 gives 10^18.05, about 1.12e18, and one magnitude more multiplies it by 10^1.5, about
// 32.
double seismic_moment(double M) noexcept { return std::pow(10.0, 1.5 * M + 9.05); }

// Multiplies every rate by one factor so that the moment released a year equals rigidity times
// area times slip. Only the ratios between the incoming rates matter. For 1000 km2, 10 mm a year
// and 3e10 Pa the target is 3e17 N m, so a lone M 6 ends at about 0.27 a year whatever its rate
// above 0 was.
MagnitudeList balance_moment(MagnitudeList list, double area_km2, double slip_rate_mm, double rigidity) {
    // An earlier refusal passes through unchanged, so its own message reaches the caller.
    if (!list.error.empty()) return list;
    if (!(area_km2 > 0.0) || !std::isfinite(area_km2))
        return failed("the fault's area is " + number(area_km2) +
                      " km2: a slip rate needs a fault of finite area above 0 (length and width above 0)");
    // A slip rate of 0 is accepted and brings every rate to 0.
    if (!(slip_rate_mm >= 0.0) || !std::isfinite(slip_rate_mm))
        return failed("slip_rate is " + number(slip_rate_mm) + ": a slip rate must be a finite number of mm a year, 0 or more");
    if (!(rigidity > 0.0) || !std::isfinite(rigidity))
        return failed("rigidity is " + number(rigidity) + ": a rigidity must be a finite number of Pa above 0");
    double released = 0.0;
    for (const MagnitudeRate& m : list.magnitudes) released += m.rate * seismic_moment(m.M);
    // The sum is the divisor below: an empty list leaves it at 0, and a magnitude large enough to
    // overflow its moment makes it infinite or NaN.
    if (!(released > 0.0) || !std::isfinite(released))
        return failed("the distribution's rates release no moment to scale to the slip rate (every rate is 0)");
    // km2 become m2 and mm become m, which puts the product in N m a year, the unit of released.
    const double slip_moment = rigidity * (area_km2 * 1e6) * (slip_rate_mm * 1e-3);
    const double scale = slip_moment / released;
    for (MagnitudeRate& m : list.magnitudes) m.rate *= scale;
    return list;
}

}  // namespace orvika
