// The local plane of geographic input: distances and azimuths from its centre
// exact on the sphere, and the distance between two other points within the
// bounds that rupture.hpp states, against the great-circle distance.
#include <orvika/rupture.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace {

using Real = long double;
constexpr Real degree = std::numbers::pi_v<Real> / 180;
constexpr Real R = orvika::earth_radius_km;

struct LonLat {
    double lon, lat;
};

// Haversine form: it keeps its digits for points close together, where the arc cosine of a value
// near 1 would lose them. Longitudes 360 degrees apart give the same result, because the squared
// sine of half the difference repeats, so the date line needs no special case.
Real great_circle(LonLat a, LonLat b) {
    const Real dphi = (Real(b.lat) - a.lat) * degree, dl = (Real(b.lon) - a.lon) * degree;
    const Real h = std::pow(std::sin(dphi / 2), 2) +
                   std::cos(a.lat * degree) * std::cos(b.lat * degree) * std::pow(std::sin(dl / 2), 2);
    return 2 * R * std::asin(std::sqrt(h));
}

// The point at distance d (km) and azimuth az (degrees) from p, on the sphere.
LonLat destination(LonLat p, Real d, Real az) {
    const Real c = d / R, phi = p.lat * degree, a = az * degree;
    const Real lat = std::asin(std::sin(phi) * std::cos(c) + std::cos(phi) * std::sin(c) * std::cos(a));
    // The longitude is not brought back into -180 to 180: a point 1 degree east of 179.5 comes out
    // as 180.5, so the projection is tried with such values too.
    const Real lon = p.lon * degree + std::atan2(std::sin(a) * std::sin(c) * std::cos(phi),
                                                 std::cos(c) - std::sin(phi) * std::sin(lat));
    return {static_cast<double>(lon / degree), static_cast<double>(lat / degree)};
}

TEST(LocalProjection, verify_distance_and_azimuth_from_the_centre) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 100000; ++i) {
        const LonLat centre{360 * unit(random) - 180, 170 * unit(random) - 85};
        const Real d = 1000 * unit(random) * unit(random), az = 360 * unit(random);
        const LonLat p = destination(centre, d, az);
        const orvika::EastNorth q = orvika::local_east_north(centre.lon, centre.lat, p.lon, p.lat);
        // Measured again from the rounded coordinates of p, since d belongs to the point before
        // its rounding to double.
        const Real exact = great_circle(centre, p);
        ASSERT_NEAR(std::hypot(q.east, q.north), static_cast<double>(exact), 1e-9 * (1 + static_cast<double>(exact)));
        // Azimuth runs clockwise from north, so 90 degrees puts the whole distance into east.
        // Within a metre of the centre the direction is left unchecked, as it loses its meaning
        // when the distance goes to zero.
        if (exact > 1e-3) {
            ASSERT_NEAR(q.east, static_cast<double>(exact * std::sin(az * degree)), 1e-7);
            ASSERT_NEAR(q.north, static_cast<double>(exact * std::cos(az * degree)), 1e-7);
        }
    }
}

TEST(LocalProjection, verify_the_stated_error_between_two_points) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const auto& [reach, bound] : {std::pair{100.0, 0.005}, std::pair{300.0, 0.1}}) {
        double worst = 0;
        for (int i = 0; i < 200000; ++i) {
            const LonLat centre{360 * unit(random) - 180, 170 * unit(random) - 85};
            // The square root spreads the points evenly over the disc, whose area grows with the
            // square of the radius: a draw of 0.25 lands at half the reach. The two points can lie
            // up to twice the reach apart.
            const LonLat a = destination(centre, reach * std::sqrt(unit(random)), 360 * unit(random));
            const LonLat b = destination(centre, reach * std::sqrt(unit(random)), 360 * unit(random));
            const orvika::EastNorth pa = orvika::local_east_north(centre.lon, centre.lat, a.lon, a.lat);
            const orvika::EastNorth pb = orvika::local_east_north(centre.lon, centre.lat, b.lon, b.lat);
            const double plane = std::hypot(pa.east - pb.east, pa.north - pb.north);
            worst = std::fmax(worst, std::fabs(plane - static_cast<double>(great_circle(a, b))));
        }
        std::printf("within %g km of the centre: worst error %.4f km\n", reach, worst);
        EXPECT_LE(worst, bound) << "within " << reach << " km";
    }
}

TEST(LocalProjection, verify_the_centre_the_date_line_and_a_nan) {
    const orvika::EastNorth centre = orvika::local_east_north(12.5, 41.9, 12.5, 41.9);
    EXPECT_EQ(centre.east, 0.0);
    EXPECT_EQ(centre.north, 0.0);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is looked at separately.
    EXPECT_FALSE(std::signbit(centre.east) || std::signbit(centre.north));
    // One degree of longitude west across the date line, on the equator.
    const orvika::EastNorth west = orvika::local_east_north(179.5, 0, -179.5, 0);
    // The plain difference of the longitudes is -359 degrees; the result must be the short way
    // round, one degree of arc with a positive east.
    EXPECT_NEAR(west.east, static_cast<double>(R * degree), 1e-9);
    EXPECT_NEAR(west.north, 0.0, 1e-9);
    const orvika::EastNorth due_north = orvika::local_east_north(-70, -33, -70, -32);
    EXPECT_NEAR(due_north.north, static_cast<double>(R * degree), 1e-9);
    EXPECT_NEAR(due_north.east, 0.0, 1e-12);
    const orvika::EastNorth lost = orvika::local_east_north(0, 0, NAN, 1);
    EXPECT_TRUE(std::isnan(lost.east) && std::isnan(lost.north));

    double lon[3] = {12.5, 13, NAN}, lat[3] = {41.9, 42, 42}, east[3], north[3];
    orvika::local_east_north(12.5, 41.9, lon, lat, east, north);
    for (int i = 0; i < 3; ++i) {
        const orvika::EastNorth one = orvika::local_east_north(12.5, 41.9, lon[i], lat[i]);
        EXPECT_EQ(std::isnan(east[i]), std::isnan(one.east));
        // NaN never equals itself, so values are compared just where the single-point call gives a
        // number; there the array form must match it exactly.
        if (!std::isnan(one.east)) {
            EXPECT_EQ(east[i], one.east);
            EXPECT_EQ(north[i], one.north);
        }
    }
}

}  // namespace
