#include <orvika/rupture.hpp>

#include <cmath>
#include <numbers>

#include "base/fl.hpp"

namespace orvika {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

// The rupture's axes, worked out once for all sites: along the strike (s),
// across it to the hanging wall (h = s turned right) and down the dip.
struct Frame {
    double east, north;
    double s_east, s_north;
    double cos_dip, sin_dip;
    double z_tor, length, width;
    double surface_width;  // of the surface projection, across the strike
};

Frame frame_of(const Rupture& r) noexcept {
    // The dip's sine and cosine from its complement, so that a vertical
    // rupture has a cosine of exactly 0 and a surface projection of no width:
    // its distances are then the same on both sides of the trace.
    const double dip = static_cast<double>(r.DIP);
    const double cos_dip = std::sin((90.0 - dip) * degree);
    const double sin_dip = std::cos((90.0 - dip) * degree);
    return {r.east,
            r.north,
            std::sin(r.strike * degree),
            std::cos(r.strike * degree),
            cos_dip,
            sin_dip,
            static_cast<double>(r.Z_TOR),
            r.length,
            r.width,
            r.width * cos_dip};
}

// How far x lies outside [0, end]; NaN for NaN.
inline double outside(double x, double end) noexcept {
    if (x > end) return x - end;
    if (x >= 0.0) return 0.0;
    return -x;
}

inline SiteDistances distances_in(const Frame& f, double east, double north) noexcept {
    const double de = east - f.east;
    const double dn = north - f.north;
    const double along = de * f.s_east + dn * f.s_north;
    const double across = de * f.s_north - dn * f.s_east;  // R_x
    const double off_end = outside(along, f.length);
    const double off_side = outside(across, f.surface_width);
    const double jb = std::sqrt(off_end * off_end + off_side * off_side);
    // The site in the rupture's plane: down-dip from the top edge, and its
    // distance from the plane.
    const double down = across * f.cos_dip - f.z_tor * f.sin_dip;
    const double normal = across * f.sin_dip + f.z_tor * f.cos_dip;
    const double off_dip = outside(down, f.width);
    double rup = std::sqrt(off_end * off_end + off_dip * off_dip + normal * normal);
    // The nearest point is at least as far as the surface projection and as
    // deep as the top edge; the roundings above may leave rup a few ulps
    // short of either. Rounding to float keeps the order.
    if (rup < jb) rup = jb;
    if (rup < f.z_tor) rup = f.z_tor;
    // + 0.0 turns a zero into +0, which a scenario file can carry.
    return {fl(rup), fl(jb), fl(across + 0.0)};
}

}  // namespace

RuptureProblem rupture_problem(const Rupture& r) noexcept {
    if (!std::isfinite(r.east) || !std::isfinite(r.north) || !std::isfinite(r.strike) ||
        !std::isfinite(r.DIP) || !std::isfinite(r.Z_TOR) || !std::isfinite(r.length) ||
        !std::isfinite(r.width)) {
        return RuptureProblem::not_finite;
    }
    if (r.DIP < 0.0f || r.DIP > 90.0f) return RuptureProblem::dip_out_of_range;
    if (r.Z_TOR < 0.0f) return RuptureProblem::z_tor_negative;
    if (r.length < 0.0 || r.width < 0.0) return RuptureProblem::negative_size;
    return RuptureProblem::none;
}

std::string_view rupture_problem_text(RuptureProblem problem) noexcept {
    switch (problem) {
        case RuptureProblem::none: return "";
        case RuptureProblem::not_finite: return "the rupture's values must be finite numbers";
        case RuptureProblem::dip_out_of_range: return "DIP must lie in 0 to 90 degrees";
        case RuptureProblem::z_tor_negative: return "Z_TOR must be 0 or more (km below the surface)";
        case RuptureProblem::negative_size: return "length and width must be 0 or more (km)";
    }
    return "";
}

SiteDistances site_distances(const Rupture& rupture, double east, double north) noexcept {
    return distances_in(frame_of(rupture), east, north);
}

void rupture_distances(const Rupture& rupture, std::span<const double> east,
                       std::span<const double> north, std::span<float> R_Rup,
                       std::span<float> R_JB, std::span<float> R_x) noexcept {
    const Frame f = frame_of(rupture);
    const std::size_t n = east.size() < north.size() ? east.size() : north.size();
    for (std::size_t i = 0; i < n; ++i) {
        const SiteDistances d = distances_in(f, east[i], north[i]);
        R_Rup[i] = d.R_Rup;
        R_JB[i] = d.R_JB;
        R_x[i] = d.R_x;
    }
}

EastNorth local_east_north(double lon0, double lat0, double lon, double lat) noexcept {
    const double phi0 = lat0 * degree;
    const double phi = lat * degree;
    const double dlambda = std::remainder(lon - lon0, 360.0) * degree;
    const double cos_phi = std::cos(phi);
    const double cos_phi0 = std::cos(phi0);
    // The central angle by the haversine, which keeps its digits for near points.
    const double half_dphi = std::sin(0.5 * (phi - phi0));
    const double half_dlambda = std::sin(0.5 * dlambda);
    double h = half_dphi * half_dphi + cos_phi0 * cos_phi * half_dlambda * half_dlambda;
    if (h > 1.0) h = 1.0;
    const double c = 2.0 * std::asin(std::sqrt(h));
    // The azimuth's direction, of length sin c.
    const double to_east = cos_phi * std::sin(dlambda);
    const double to_north = cos_phi0 * std::sin(phi) - std::sin(phi0) * cos_phi * std::cos(dlambda);
    const double norm = std::hypot(to_east, to_north);
    if (norm == 0.0) return {0.0, 0.0};  // the centre itself
    const double scale = earth_radius_km * c / norm;
    return {to_east * scale + 0.0, to_north * scale + 0.0};
}

void local_east_north(double lon0, double lat0, std::span<const double> lon,
                      std::span<const double> lat, std::span<double> east,
                      std::span<double> north) noexcept {
    const std::size_t n = lon.size() < lat.size() ? lon.size() : lat.size();
    for (std::size_t i = 0; i < n; ++i) {
        const EastNorth p = local_east_north(lon0, lat0, lon[i], lat[i]);
        east[i] = p.east;
        north[i] = p.north;
    }
}

}  // namespace orvika
