// The floating ruptures of a case worked by hand: their number, their places
// along the strike and down the dip, their sizes and their rates.
#include <orvika/hazard.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

orvika::FaultSource fault(double length, double width, float DIP, double strike, double M) {
    orvika::FaultSource s;
    s.fault = orvika::Rupture{10.0, 20.0, strike, DIP, 2.0f, length, width};
    s.magnitudes = orvika::single_magnitude(M, 0.028).magnitudes;
    return s;
}

TEST(FloatingRuptures, MagnitudeSixOnATwentyByTenFault) {
    // A = 100 km2: W = sqrt(50) = 7.0711, L = 100 / W = 14.142; 20 - L =
    // 5.858 km gives ceil(5.858) + 1 = 7 positions along the strike, 10 - W =
    // 2.929 km gives 4 down the dip, 28 ruptures of 0.001 a year each.
    const auto out = orvika::floating_ruptures(fault(20.0, 10.0, 45.0f, 0.0, 6.0));
    ASSERT_EQ(out.error, "");
    ASSERT_EQ(out.ruptures.size(), 28u);
    const double W = std::sqrt(50.0), L = 100.0 / W;
    const double along = (20.0 - L) / 6.0, down = (10.0 - W) / 3.0;
    for (std::size_t d = 0; d < 4; ++d) {
        for (std::size_t s = 0; s < 7; ++s) {
            const auto& r = out.ruptures[d * 7 + s];
            EXPECT_EQ(r.M, 6.0f);
            EXPECT_DOUBLE_EQ(r.rate, 0.001);
            EXPECT_NEAR(r.along_strike, along * static_cast<double>(s), 1e-12);
            EXPECT_NEAR(r.down_dip, down * static_cast<double>(d), 1e-12);
            EXPECT_NEAR(r.rupture.length, L, 1e-12);
            EXPECT_NEAR(r.rupture.width, W, 1e-12);
            // Strike north: along the strike is north, the hanging wall east.
            EXPECT_NEAR(r.rupture.north, 20.0 + r.along_strike, 1e-12);
            EXPECT_NEAR(r.rupture.east, 10.0 + r.down_dip * std::cos(std::numbers::pi / 4), 1e-12);
            EXPECT_EQ(r.rupture.Z_TOR, static_cast<float>(2.0 + r.down_dip * std::sin(std::numbers::pi / 4)));
            EXPECT_EQ(r.rupture.DIP, 45.0f);
            EXPECT_EQ(r.rupture.strike, 0.0);
        }
    }
    // The last rupture ends at the fault's end and its bottom at the fault's.
    EXPECT_NEAR(out.ruptures.back().along_strike + L, 20.0, 1e-12);
    EXPECT_NEAR(out.ruptures.back().down_dip + W, 10.0, 1e-12);
}

TEST(FloatingRuptures, AWholeNumberOfSpacingsTakesNoExtraPosition) {
    // M 6 on a 5 km wide fault: W = 5, L = 20; 30 - 20 = 10 km exactly gives
    // 11 positions, not 12; the width is filled, one position down the dip.
    const auto out = orvika::floating_ruptures(fault(30.0, 5.0, 90.0f, 90.0, 6.0));
    ASSERT_EQ(out.error, "");
    ASSERT_EQ(out.ruptures.size(), 11u);
    for (std::size_t s = 0; s < 11; ++s) {
        EXPECT_DOUBLE_EQ(out.ruptures[s].along_strike, static_cast<double>(s));
        // Strike east: along the strike is east.
        EXPECT_NEAR(out.ruptures[s].rupture.east, 10.0 + static_cast<double>(s), 1e-12);
        EXPECT_NEAR(out.ruptures[s].rupture.north, 20.0, 1e-12);
        EXPECT_EQ(out.ruptures[s].rupture.Z_TOR, 2.0f);
    }
}

TEST(FloatingRuptures, ARuptureLargerThanTheFaultIsTheFault) {
    const auto out = orvika::floating_ruptures(fault(20.0, 10.0, 30.0f, 45.0, 7.5));
    ASSERT_EQ(out.ruptures.size(), 1u);
    EXPECT_EQ(out.ruptures[0].rupture.length, 20.0);
    EXPECT_EQ(out.ruptures[0].rupture.width, 10.0);
    EXPECT_EQ(out.ruptures[0].rate, 0.028);
}

TEST(FloatingRuptures, EachMagnitudesRateIsSharedByItsRuptures) {
    orvika::FaultSource s = fault(40.0, 15.0, 60.0f, 200.0, 0.0);
    s.magnitudes = orvika::truncated_exponential(5.0, 7.4, 1.1, 0.3, 0.2).magnitudes;
    s.spacing = 1.5;
    const auto out = orvika::floating_ruptures(s);
    ASSERT_EQ(out.error, "");
    for (const auto& m : s.magnitudes) {
        double total = 0.0;
        for (const auto& r : out.ruptures)
            if (r.M == static_cast<float>(m.M)) total += r.rate;
        EXPECT_NEAR(total / m.rate, 1.0, 1e-12);
    }
}

TEST(FloatingRuptures, BadSourcesAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(orvika::FaultSource&);
        const char* words;
    };
    const Case cases[] = {
        {"no magnitudes", [](orvika::FaultSource& s) { s.magnitudes.clear(); }, "no magnitudes"},
        {"zero spacing", [](orvika::FaultSource& s) { s.spacing = 0.0; }, "spacing is 0"},
        {"negative aspect", [](orvika::FaultSource& s) { s.aspect_ratio = -1.0; }, "aspect_ratio is -1"},
        {"dip", [](orvika::FaultSource& s) { s.fault.DIP = 95.0f; }, "the fault is not a rupture: DIP"},
        {"negative rate", [](orvika::FaultSource& s) { s.magnitudes[0].rate = -1.0; }, "rate -1"},
        {"too fine", [](orvika::FaultSource& s) { s.spacing = 1e-4; }, "take a larger spacing"},
    };
    for (const Case& c : cases) {
        orvika::FaultSource s = fault(20.0, 10.0, 45.0f, 0.0, 5.0);
        c.spoil(s);
        const auto out = orvika::floating_ruptures(s);
        EXPECT_TRUE(out.ruptures.empty()) << c.name;
        EXPECT_NE(out.error.find(c.words), std::string::npos) << c.name << ": " << out.error;
    }
}

}  // namespace
