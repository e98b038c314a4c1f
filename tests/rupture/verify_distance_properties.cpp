// The distances on random ruptures and sites against an independent
// computation: the rupture's corners in three dimensions, R_Rup the minimum of
// the (convex) squared distance over the rectangle by nested golden-section
// search, R_JB the distance to the surface projection's polygon, R_x the
// signed distance from the trace's line by a cross product. Then what must
// hold whatever the rounding: the record step's checks, the mirror symmetry
// of a vertical rupture, an upper bound on R_Rup, and continuity across the
// edges of the surface projection.
#include <orvika/rupture.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace {

using orvika::Rupture;
using orvika::SiteDistances;
using Real = long double;

struct Vec3 {
    Real e, n, z;  // z down
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.e + b.e, a.n + b.n, a.z + b.z}; }
Vec3 operator*(Real k, Vec3 a) { return {k * a.e, k * a.n, k * a.z}; }

constexpr Real degree = std::numbers::pi_v<Real> / 180;

struct Corners {
    Vec3 top, along, down;  // the first top corner, the edge vectors
};

Corners corners_of(const Rupture& r) {
    const Real s = static_cast<Real>(r.strike) * degree;
    const Real d = static_cast<Real>(r.DIP) * degree;
    const Vec3 along{std::sin(s) * r.length, std::cos(s) * r.length, 0};
    const Vec3 down{std::cos(s) * std::cos(d) * r.width, -std::sin(s) * std::cos(d) * r.width,
                    std::sin(d) * r.width};
    return {{r.east, r.north, r.Z_TOR}, along, down};
}

Real squared_distance(const Corners& c, Real u, Real w, Real e, Real n) {
    const Vec3 p = c.top + u * c.along + w * c.down;
    return (p.e - e) * (p.e - e) + (p.n - n) * (p.n - n) + p.z * p.z;
}

template <class F>
Real golden_minimum(F f) {  // of a convex f on [0, 1]
    const Real g = (std::sqrt(Real{5}) - 1) / 2;
    Real a = 0, b = 1;
    for (int i = 0; i < 90; ++i) {
        const Real x1 = b - g * (b - a), x2 = a + g * (b - a);
        if (f(x1) < f(x2)) b = x2; else a = x1;
    }
    return std::fmin(std::fmin(f(0), f(1)), f((a + b) / 2));
}

Real brute_R_Rup(const Corners& c, Real e, Real n) {
    return std::sqrt(golden_minimum([&](Real u) {
        return golden_minimum([&](Real w) { return squared_distance(c, u, w, e, n); });
    }));
}

Real segment_distance(Real ae, Real an, Real be, Real bn, Real e, Real n) {
    const Real de = be - ae, dn = bn - an;
    const Real length2 = de * de + dn * dn;
    Real t = length2 > 0 ? ((e - ae) * de + (n - an) * dn) / length2 : 0;
    t = std::fmin(std::fmax(t, Real{0}), Real{1});
    return std::hypot(ae + t * de - e, an + t * dn - n);
}

Real brute_R_JB(const Corners& c, Real e, Real n) {
    const std::array<std::array<Real, 2>, 4> p{{{c.top.e, c.top.n},
                                                {c.top.e + c.along.e, c.top.n + c.along.n},
                                                {c.top.e + c.along.e + c.down.e, c.top.n + c.along.n + c.down.n},
                                                {c.top.e + c.down.e, c.top.n + c.down.n}}};
    Real nearest = INFINITY;
    int left = 0, right = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % 4];
        nearest = std::fmin(nearest, segment_distance(a[0], a[1], b[0], b[1], e, n));
        const Real cross = (b[0] - a[0]) * (n - a[1]) - (b[1] - a[1]) * (e - a[0]);
        left += cross > 0;
        right += cross < 0;
    }
    return (left == 4 || right == 4) ? 0 : nearest;  // strictly inside a convex polygon: 0
}

Real brute_R_x(const Rupture& r, Real e, Real n) {
    const Real s = static_cast<Real>(r.strike) * degree;
    return -(std::sin(s) * (n - r.north) - std::cos(s) * (e - r.east));
}

struct RandomCase {
    Rupture rupture;
    double east, north;
};

class RandomRuptures {
public:
    explicit RandomRuptures(unsigned seed) : random_(seed) {}
    RandomCase next() {
        Rupture r;
        r.east = uniform(-200, 200);
        r.north = uniform(-200, 200);
        r.strike = uniform(-360, 720);
        const double pick = uniform(0, 1);
        r.DIP = pick < 0.15 ? 90.0f : pick < 0.2 ? 0.0f : static_cast<float>(uniform(0.5, 90));
        r.Z_TOR = uniform(0, 1) < 0.3 ? 0.0f : static_cast<float>(uniform(0, 20));
        r.length = uniform(0, 1) < 0.05 ? 0.0 : uniform(0.1, 400);
        r.width = uniform(0, 1) < 0.05 ? 0.0 : uniform(0.1, 60);
        // Sites near the rupture most of the time, some far.
        const double reach = uniform(0, 1) < 0.8 ? 3 * (r.length + r.width) + 5 : 1000;
        return {r, r.east + uniform(-reach, reach), r.north + uniform(-reach, reach)};
    }
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

private:
    std::mt19937_64 random_;
};

// Within a relative 1e-6 (a few float ulps; the oracle's search is good to
// about 1e-9) or 1e-6 km.
void expect_near(Real expected, float got, const char* what, const RandomCase& c) {
    EXPECT_NEAR(static_cast<double>(got), static_cast<double>(expected),
                1e-6 * std::fmax(1.0, std::fabs(static_cast<double>(expected))))
        << what << " strike " << c.rupture.strike << " DIP " << c.rupture.DIP << " Z_TOR " << c.rupture.Z_TOR
        << " length " << c.rupture.length << " width " << c.rupture.width << " site " << c.east << ", " << c.north
        << " (rupture at " << c.rupture.east << ", " << c.rupture.north << ")";
}

TEST(RandomRuptures, verify_distances_against_the_brute_force) {
    RandomRuptures cases(20261224);
    for (int i = 0; i < 3000; ++i) {
        const RandomCase c = cases.next();
        const SiteDistances d = orvika::site_distances(c.rupture, c.east, c.north);
        const Corners k = corners_of(c.rupture);
        expect_near(brute_R_Rup(k, c.east, c.north), d.R_Rup, "R_Rup", c);
        expect_near(brute_R_JB(k, c.east, c.north), d.R_JB, "R_JB", c);
        expect_near(brute_R_x(c.rupture, c.east, c.north), d.R_x, "R_x", c);
        if (HasFailure()) return;
    }
}

TEST(RandomRuptures, verify_the_checks_hold_and_R_Rup_is_bounded) {
    RandomRuptures cases(7);
    for (int i = 0; i < 1000000; ++i) {
        RandomCase c = cases.next();
        // Sites right on and around the trace, where the roundings bite.
        if (i % 3 == 0) {
            c.east = c.rupture.east + cases.uniform(-1e-6, 1e-6);
            c.north = c.rupture.north + cases.uniform(-1e-6, 1e-6);
        }
        const SiteDistances d = orvika::site_distances(c.rupture, c.east, c.north);
        ASSERT_LE(d.R_JB, d.R_Rup) << i;
        ASSERT_GE(d.R_Rup, c.rupture.Z_TOR) << i;
        ASSERT_GE(d.R_JB, 0.0f) << i;
        // No deeper than the bottom edge under the surface projection's
        // nearest point.
        const double deepest = c.rupture.Z_TOR + c.rupture.width * std::sin(c.rupture.DIP * std::numbers::pi / 180);
        ASSERT_LE(d.R_Rup, std::hypot(static_cast<double>(d.R_JB), deepest) * (1 + 1e-6) + 1e-9) << i;
    }
}

TEST(RandomRuptures, verify_a_vertical_rupture_is_the_same_on_both_sides) {
    RandomRuptures cases(11);
    for (int i = 0; i < 100000; ++i) {
        RandomCase c = cases.next();
        c.rupture.DIP = 90.0f;
        // Strike 0 from the origin mirrors exactly (east to -east): the same
        // floats. At any strike, within an ulp.
        Rupture north_south = c.rupture;
        north_south.east = north_south.north = north_south.strike = 0;
        const double east = c.east - c.rupture.east, north = c.north - c.rupture.north;
        const SiteDistances a = orvika::site_distances(north_south, east, north);
        const SiteDistances b = orvika::site_distances(north_south, -east, north);
        ASSERT_EQ(a.R_Rup, b.R_Rup);
        ASSERT_EQ(a.R_JB, b.R_JB);
        ASSERT_EQ(a.R_x, -b.R_x);

        const double s = c.rupture.strike * std::numbers::pi / 180;
        const double along = east * std::sin(s) + north * std::cos(s);
        const double across = east * std::cos(s) - north * std::sin(s);
        const auto site = [&](double x) {
            return orvika::site_distances(c.rupture, c.rupture.east + along * std::sin(s) + x * std::cos(s),
                                          c.rupture.north + along * std::cos(s) - x * std::sin(s));
        };
        const SiteDistances p = site(across), q = site(-across);
        ASSERT_NEAR(p.R_Rup, q.R_Rup, 2e-7 * p.R_Rup + 1e-9);
        ASSERT_NEAR(p.R_JB, q.R_JB, 2e-7 * p.R_JB + 1e-9);
        ASSERT_NEAR(p.R_x, -q.R_x, 2e-7 * std::fabs(p.R_x) + 1e-9);
    }
}

TEST(RandomRuptures, verify_distances_are_continuous_across_the_projection_edges) {
    RandomRuptures cases(13);
    for (int i = 0; i < 100000; ++i) {
        const RandomCase c = cases.next();
        const Corners k = corners_of(c.rupture);
        // A point on the projection's boundary: along one of its four edges.
        const Real where = cases.uniform(0, 1) < 0.2 ? std::round(cases.uniform(0, 1)) : cases.uniform(0, 1);
        const int side = static_cast<int>(cases.uniform(0, 4));
        const Real u = side < 2 ? where : Real(side - 2), w = side < 2 ? Real(side) : where;
        const Vec3 edge = k.top + u * k.along + w * k.down;
        const double step = 1e-6;  // km
        const double angle = cases.uniform(0, 2 * std::numbers::pi);
        const auto at = [&](double t) {
            return orvika::site_distances(c.rupture, static_cast<double>(edge.e) + t * std::cos(angle),
                                          static_cast<double>(edge.n) + t * std::sin(angle));
        };
        const SiteDistances a = at(-step), b = at(step);
        // Moving 2e-6 km changes a distance by at most that, plus the floats' rounding.
        const auto bound = [](float x) { return 2e-6 + 2.5e-7 * std::fabs(x); };
        ASSERT_NEAR(a.R_JB, b.R_JB, bound(a.R_JB)) << i;
        ASSERT_NEAR(a.R_Rup, b.R_Rup, bound(a.R_Rup)) << i;
        ASSERT_NEAR(a.R_x, b.R_x, bound(a.R_x)) << i;
    }
}

TEST(RandomRuptures, verify_the_span_form_is_the_one_site_form) {
    RandomRuptures cases(17);
    const RandomCase first = cases.next();
    std::array<double, 999> east, north;
    for (std::size_t i = 0; i < east.size(); ++i) {
        const RandomCase c = cases.next();
        east[i] = first.rupture.east + (c.east - c.rupture.east);
        north[i] = first.rupture.north + (c.north - c.rupture.north);
    }
    east[7] = NAN;
    std::array<float, 999> R_Rup, R_JB, R_x;
    orvika::rupture_distances(first.rupture, east, north, R_Rup, R_JB, R_x);
    for (std::size_t i = 0; i < east.size(); ++i) {
        const SiteDistances d = orvika::site_distances(first.rupture, east[i], north[i]);
        if (i == 7) {
            EXPECT_TRUE(std::isnan(R_Rup[i]) && std::isnan(R_JB[i]) && std::isnan(R_x[i]));
            continue;
        }
        ASSERT_EQ(R_Rup[i], d.R_Rup);
        ASSERT_EQ(R_JB[i], d.R_JB);
        ASSERT_EQ(R_x[i], d.R_x);
    }
}

}  // namespace
