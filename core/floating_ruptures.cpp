// A fault source's floating ruptures: for each magnitude the rectangles of
// its area that fit on the fault, at every position along the strike and
// down the dip, sharing the magnitude's rate.

#include <cmath>
#include <new>
#include <numbers>
#include <string>

#include <orvika/hazard.hpp>

#include "base/fl.hpp"
#include "core/hazard_words.hpp"

namespace orvika {
namespace {

using hazard_detail::number;

// More ruptures than this the source refuses, so that a mistyped spacing
// cannot ask for all of memory.
constexpr double most_ruptures = 5e7;

// The defaults are the case of no room to move: one position, at 0.
struct Placement {
    std::size_t count = 1;
    double step = 0.0;
};

// n positions over `room` km, the first at 0 and the last at room.
Placement positions(double room, double spacing) {
    Placement p;
    // Whole steps needed to cover the room, plus one for the position at 0. Room 10 at spacing 3
    // gives ceil(3.33) + 1 = 5 positions 2.5 apart, so the step is stretched down to fit and not
    // up. The 1e-9 keeps a quotient a rounding error above a whole number from adding a position.
    // Room 0 gives 1.
    const double n = std::ceil(room / spacing - 1e-9) + 1.0;
    if (n > 1.0) {
        p.count = static_cast<std::size_t>(n);
        p.step = room / (n - 1.0);
    }
    return p;
}

struct RuptureSize {
    double length = 0.0, width = 0.0;
};

// The area is 10^(M - 4) square km, shaped so that length / width is the aspect ratio until the
// fault's edges cut it. M 6 at ratio 4 is 100 square km, 5 wide and 20 long.
RuptureSize rupture_size(double M, const FaultSource& source) {
    const double area = std::pow(10.0, M - 4.0);
    RuptureSize s;
    s.width = std::fmin(std::sqrt(area / source.aspect_ratio), source.fault.width);
    // Taken from the width after its cut, so a rupture too wide for the fault grows longer to keep
    // its area; where the length is cut as well, the area is smaller than the magnitude's.
    s.length = std::fmin(area / s.width, source.fault.length);
    return s;
}

}  // namespace

// Returns an empty string for a source that can be used. The aspect ratio and spacing are checked
// ahead of the loop because rupture_size and positions divide by them.
std::string fault_source_problem(const FaultSource& source) try {
    if (const RuptureProblem p = rupture_problem(source.fault); p != RuptureProblem::none)
        return "the fault is not a rupture: " + std::string(rupture_problem_text(p));
    if (!std::isfinite(source.F_RV) || !std::isfinite(source.F_NM))
        return "F_RV is " + number(source.F_RV) + " and F_NM " + number(source.F_NM) +
               ": the style weights must be finite numbers";
    if (!(source.aspect_ratio > 0.0) || !std::isfinite(source.aspect_ratio))
        return "aspect_ratio is " + number(source.aspect_ratio) + ": it must be a finite number above 0";
    if (!(source.spacing > 0.0) || !std::isfinite(source.spacing))
        return "spacing is " + number(source.spacing) + ": the distance between positions must be a finite number of km above 0";
    if (source.magnitudes.empty()) return "the source has no magnitudes";
    double total = 0.0;
    for (std::size_t k = 0; k < source.magnitudes.size(); ++k) {
        const MagnitudeRate& m = source.magnitudes[k];
        if (!std::isfinite(m.M) || !std::isfinite(m.rate) || m.rate < 0.0)
            return "magnitude " + number(static_cast<double>(k)) + " is " + number(m.M) + " at the rate " +
                   number(m.rate) + ": each magnitude must be finite and each rate finite and 0 or more";
        const RuptureSize size = rupture_size(m.M, source);
        // Multiplied as doubles, since a product of two large counts could wrap as an integer.
        total += static_cast<double>(positions(source.fault.length - size.length, source.spacing).count) *
                 static_cast<double>(positions(source.fault.width - size.width, source.spacing).count);
    }
    if (total > most_ruptures)
        return "the source makes " + number(total) + " floating ruptures, more than " + number(most_ruptures) +
               ": take a larger spacing";
    return {};
} catch (const std::bad_alloc&) {
    return "out of memory for the source's words";
}

FloatingRuptures floating_ruptures(const FaultSource& source) try {
    FloatingRuptures out;
    out.error = fault_source_problem(source);
    if (!out.error.empty()) return out;
    const Rupture& fault = source.fault;
    // The strike turns clockwise from north: at 0 along is north and across is east, at 90 along
    // is east and across is south.
    const double strike = fault.strike * (std::numbers::pi / 180.0);
    const double dip = static_cast<double>(fault.DIP) * (std::numbers::pi / 180.0);
    // Along the strike, and across it towards the hanging wall (right of the strike).
    const double along_east = std::sin(strike), along_north = std::cos(strike);
    const double across_east = std::cos(strike), across_north = -std::sin(strike);
    // Splits a distance down the dip into its level and its vertical part; a dip of 90 degrees
    // moves a rupture deeper and, bar rounding, not sideways.
    const double across = std::cos(dip), deeper = std::sin(dip);
    for (const MagnitudeRate& m : source.magnitudes) {
        const RuptureSize size = rupture_size(m.M, source);
        const Placement strike_at = positions(fault.length - size.length, source.spacing);
        const Placement dip_at = positions(fault.width - size.width, source.spacing);
        // An equal share for each position, so the shares add up to the magnitude's rate: 0.01
        // over 5 x 2 positions is 0.001 each.
        const double rate = m.rate / (static_cast<double>(strike_at.count) * static_cast<double>(dip_at.count));
        // The order of magnitude, then depth, then strike fixes each rupture's index, which the
        // hazard curves sum by and name in a refusal.
        for (std::size_t d = 0; d < dip_at.count; ++d) {
            // Taken from the index and not by adding steps up, so rounding does not grow along the
            // row.
            const double down = static_cast<double>(d) * dip_at.step;
            for (std::size_t s = 0; s < strike_at.count; ++s) {
                const double along = static_cast<double>(s) * strike_at.step;
                FloatingRupture r;
                r.M = fl(m.M);
                r.rate = rate;
                r.along_strike = along;
                r.down_dip = down;
                // The copy brings the strike, the dip and whatever else is not set below.
                r.rupture = fault;
                r.rupture.east = fault.east + along * along_east + down * across * across_east;
                r.rupture.north = fault.north + along * along_north + down * across * across_north;
                r.rupture.Z_TOR = fl(static_cast<double>(fault.Z_TOR) + down * deeper);
                r.rupture.length = size.length;
                r.rupture.width = size.width;
                out.ruptures.push_back(r);
            }
        }
    }
    return out;
} catch (const std::bad_alloc&) {
    // A new result, so the ruptures made before memory ran out are not handed on as a full list.
    FloatingRuptures out;
    out.error = "out of memory for the floating ruptures";
    return out;
}

}  // namespace orvika
