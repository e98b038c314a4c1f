#pragma once
// Rupture distances: a scenario's three source-to-site distances from a planar
// rectangular rupture and a site on the surface.
//
// Contract: the rupture is the rectangle whose top edge starts at (east,
// north), Z_TOR below the surface, and runs `length` km along the strike;
// from the top edge it goes `width` km down the dip, towards the right of the
// strike (the hanging wall). For a site on the surface at (east, north):
//   R_Rup  the distance to the nearest point of the rectangle;
//   R_JB   the horizontal distance to the nearest point of its surface
//          projection (0 over the rupture);
//   R_x    the horizontal distance from the line of the top edge's surface
//          projection, at right angles to the strike, positive on the hanging
//          wall's side (also for a buried rupture, and beyond the ends).
// The arithmetic is double precision; each distance is rounded once to float.
// R_JB <= R_Rup and R_Rup >= Z_TOR hold for the floats (the record step's two
// distance checks pass), and a distance of zero is +0. A NaN coordinate gives
// NaN distances. Pure functions: no state, no allocation, safe from any
// thread. A rupture is checked once by rupture_problem; the distances of one
// with a problem are not meaningful.
//
// Geographic input goes through one local projection, the azimuthal
// equidistant projection of a sphere of radius earth_radius_km centred on the
// rupture's reference point: each site's distance and azimuth from that point
// are exact on the sphere, and the rupture is laid out in that plane. Between
// two other points the plane's distance differs from the great-circle one, as
// its scale across the radius grows like 1 + (r / R)^2 / 6 (4e-5 at r = 100
// km, 4e-4 at 300 km): for two points within 100 km of the centre by at most
// 0.005 km, for two within 300 km by at most 0.1 km. tests/rupture holds the
// projection to these bounds.

#include <cstdint>
#include <span>
#include <string_view>

namespace orvika {

struct Rupture {
    double east = 0.0;    // km, the first end of the top edge
    double north = 0.0;   // km
    double strike = 0.0;  // degrees clockwise from north, the top edge's direction
    // The two the scenario carries, kept as the floats it gets, so that the
    // geometry is the one the model is told about.
    float DIP = 90.0f;    // degrees, 0 to 90
    float Z_TOR = 0.0f;   // km, depth of the top edge, 0 or more
    double length = 0.0;  // km along the strike, 0 or more
    double width = 0.0;   // km down the dip, 0 or more
};

enum class RuptureProblem : std::uint8_t {
    none,
    not_finite,         // a value is an infinity or a NaN
    dip_out_of_range,   // DIP below 0 or above 90
    z_tor_negative,     // Z_TOR below 0: the top edge above the surface
    negative_size,      // length or width below 0
};

RuptureProblem rupture_problem(const Rupture& rupture) noexcept;

// "DIP must lie in 0 to 90 degrees" and so on; empty for none.
std::string_view rupture_problem_text(RuptureProblem problem) noexcept;

struct SiteDistances {
    float R_Rup = 0.0f;  // km
    float R_JB = 0.0f;   // km
    float R_x = 0.0f;    // km
};

SiteDistances site_distances(const Rupture& rupture, double east, double north) noexcept;

// The distances of sites (east[i], north[i]), for the first n =
// min(east.size(), north.size()) sites; each of R_Rup, R_JB and R_x holds at
// least n floats.
void rupture_distances(const Rupture& rupture, std::span<const double> east,
                       std::span<const double> north, std::span<float> R_Rup,
                       std::span<float> R_JB, std::span<float> R_x) noexcept;

inline constexpr double earth_radius_km = 6371.0088;  // the mean radius

struct EastNorth {
    double east = 0.0;   // km
    double north = 0.0;  // km
};

// The point (lon, lat), degrees, in the local plane centred on (lon0, lat0):
// azimuthal equidistant, east and north in km. A geographic rupture is the
// one with east = north = 0 in the plane of its reference point.
EastNorth local_east_north(double lon0, double lat0, double lon, double lat) noexcept;

// The same for the first min(lon.size(), lat.size()) points.
void local_east_north(double lon0, double lat0, std::span<const double> lon,
                      std::span<const double> lat, std::span<double> east,
                      std::span<double> north) noexcept;

}  // namespace orvika
