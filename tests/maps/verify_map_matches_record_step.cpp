// Every map value is the record step's on the site's record, bit for bit: on
// a grid and on a list of sites, with one V_S30 or one per site, on one
// thread and on many; the quantile and exceedance maps are the spread
// functions of each site's outcome.
#include <orvika/motion_map.hpp>
#include <orvika/motion_stats.hpp>
#include <orvika/scenario.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using orvika::MapColumns;
using orvika::MapScenario;
using orvika::Rupture;
using orvika::ScenarioOutcome;

// Owns the output of one map call, one element per site. The tests read the results from these
// vectors after passing columns(), which therefore refers to them: the Map must outlive the call,
// and the vectors must not be resized while the columns are in use.
struct Map {
    std::vector<float> R_Rup, R_JB, R_x;
    std::vector<ScenarioOutcome> outcomes;
    explicit Map(std::size_t n) : R_Rup(n), R_JB(n), R_x(n), outcomes(n) {}
    MapColumns columns() { return {R_Rup, R_JB, R_x, outcomes}; }
};

// Unlike ==, this accepts a NaN that equals the other bit for bit and tells 0 from -0. Sites
// without a result need the first, since their values can be NaN.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// A failed ASSERT leaves only this helper, so the caller's loop goes on to the next site; the
// index in the message tells the failures apart.
void expect_same(const ScenarioOutcome& a, const ScenarioOutcome& b, std::size_t i) {
    ASSERT_TRUE(same_bits(a.results.PSA_Ref, b.results.PSA_Ref) && same_bits(a.results.PSA, b.results.PSA) &&
                same_bits(a.results.NL0, b.results.NL0) && same_bits(a.results.Tau, b.results.Tau) &&
                same_bits(a.results.Sigma_N0, b.results.Sigma_N0) &&
                same_bits(a.results.Total_Sigma, b.results.Total_Sigma) && same_bits(a.Z1, b.Z1) &&
                a.status == b.status)
        << "site " << i;
}

struct MapCase {
    const char* what;
    Rupture rupture;
    MapScenario scenario;
};

// The last number of each scenario is Z1: -999 asks for the default, 300 is taken as given. The
// fourth case has a period that the look-up refuses, so it covers the maps of sites that have a
// status but no motion.
const MapCase map_cases[] = {
    {"reverse, dipping, buried", {3, -2, 30, 45, 2, 60, 20}, {0.2f, 7.0f, 1, 0, 0, -999}},
    {"strike-slip, vertical", {0, 0, 0, 90, 0, 80, 15}, {1.0f, 6.5f, 0, 0, 1, 300}},
    {"normal, the PGV row", {-10, 5, 200, 60, 5, 20, 10}, {-1.0f, 5.5f, 0, 1, 0, -999}},
    {"a period not in the table", {0, 0, 0, 90, 0, 10, 10}, {0.015f, 6, 0, 0, 0, -999}},
};

class MapCases : public testing::TestWithParam<MapCase> {};

TEST_P(MapCases, verify_every_grid_value_is_the_record_step) {
    const MapCase& c = GetParam();
    std::vector<double> east, north;
    for (int i = 0; i < 61; ++i) east.push_back(-90 + 3.0 * i);
    for (int j = 0; j < 47; ++j) north.push_back(-70 + 3.1 * j);
    const std::size_t n = east.size() * north.size();
    std::vector<float> V_S30(n);
    // The velocities run from 180 to 180 + 96 * 11 = 1236 and repeat every 97 sites. A row has 61,
    // so neighbouring rows start at different values and a velocity taken from the wrong row would
    // show.
    for (std::size_t i = 0; i < n; ++i) V_S30[i] = 180.0f + static_cast<float>(i % 97) * 11.0f;

    // A single velocity holds for the whole grid; otherwise there is one for each of the 61 * 47 =
    // 2867 sites.
    for (bool per_site : {false, true}) {
        const std::vector<float> velocities = per_site ? V_S30 : std::vector<float>{760.0f};
        Map one(n), many(n), caller(n);
        orvika::ground_motion_grid(c.rupture, c.scenario, east, north, velocities, one.columns(), 1);
        orvika::ground_motion_grid(c.rupture, c.scenario, east, north, velocities, many.columns(), 7);
        orvika::ground_motion_grid(c.rupture, c.scenario, east, north, velocities, caller.columns());
        // The sites are stored row by row with east running fastest, so i = j * 61 + k: row 2,
        // column 5 is site 127.
        for (std::size_t j = 0, i = 0; j < north.size(); ++j) {
            for (std::size_t k = 0; k < east.size(); ++k, ++i) {
                const orvika::SiteDistances d = orvika::site_distances(c.rupture, east[k], north[j]);
                ASSERT_TRUE(same_bits(one.R_Rup[i], d.R_Rup) && same_bits(one.R_JB[i], d.R_JB) &&
                            same_bits(one.R_x[i], d.R_x));
                const orvika::ScenarioRecord record =
                    orvika::map_record(c.scenario, c.rupture, velocities[per_site ? i : 0], d);
                EXPECT_EQ(record.R_Rup, d.R_Rup);
                EXPECT_EQ(record.DIP, c.rupture.DIP);
                EXPECT_EQ(record.Z_TOR, c.rupture.Z_TOR);
                // Only the one-thread map is compared with the record step; the other two are
                // compared with it, which ties them to the record step as well.
                expect_same(one.outcomes[i], orvika::evaluate_scenario(record), i);
                expect_same(many.outcomes[i], one.outcomes[i], i);
                expect_same(caller.outcomes[i], one.outcomes[i], i);
                ASSERT_TRUE(same_bits(many.R_Rup[i], one.R_Rup[i]));
            }
        }
    }
}

TEST_P(MapCases, verify_the_quantile_and_exceedance_maps) {
    const MapCase& c = GetParam();
    std::vector<double> east, north;
    // Here east and north are paired by index: 300 sites on a line from (-150, 20) to (149,
    // -69.7), not a 300 by 300 grid.
    for (int i = 0; i < 300; ++i) {
        east.push_back(-150 + i);
        north.push_back(20 - 0.3 * i);
    }
    Map map(east.size());
    const float V_S30 = 450.0f;
    orvika::ground_motion_sites(c.rupture, c.scenario, east, north, {&V_S30, 1}, map.columns(), 0);
    Map caller(east.size());
    orvika::ground_motion_sites(c.rupture, c.scenario, east, north, {&V_S30, 1}, caller.columns());
    for (std::size_t i = 0; i < east.size(); ++i) expect_same(caller.outcomes[i], map.outcomes[i], i);
    for (const double p : {0.16, 0.5, 0.84, 0.999}) {
        std::vector<float> q(east.size());
        orvika::quantile_map(map.outcomes, p, q);
        for (std::size_t i = 0; i < east.size(); ++i) {
            // The outcome is computed anew from the site instead of taken from the map, so this
            // loop also checks PSA and Total_Sigma of the site list.
            const ScenarioOutcome o = orvika::evaluate_scenario(orvika::map_record(
                c.scenario, c.rupture, V_S30, orvika::site_distances(c.rupture, east[i], north[i])));
            ASSERT_TRUE(same_bits(q[i], orvika::motion_quantile(o.results.PSA, o.results.Total_Sigma, p)));
            // A site whose record was refused must show NaN, not a number that could pass for a
            // motion.
            if (o.status != orvika::ScenarioStatus::ok) {
                ASSERT_TRUE(std::isnan(q[i]));
            }
        }
    }
    for (const float level : {0.01f, 0.1f, 0.5f}) {
        std::vector<float> e(east.size());
        orvika::exceedance_map(map.outcomes, level, e);
        for (std::size_t i = 0; i < east.size(); ++i) {
            const ScenarioOutcome& o = map.outcomes[i];
            ASSERT_TRUE(same_bits(e[i], orvika::exceedance_probability(o.results.PSA, o.results.Total_Sigma, level)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapCases, testing::ValuesIn(map_cases));

// The grid has 3 * 2 = 6 sites and the columns have room for 7. The 42 in the spare element must
// survive, and element 5 must hold the last site, east 3 and north 2.
TEST(Maps, verify_the_sizes_bound_the_work) {
    const Rupture r{0, 0, 0, 90, 0, 10, 10};
    const MapScenario s{0.2f, 6, 0, 0, 0, -999};
    std::vector<double> east{1, 2, 3}, north{1, 2};
    Map map(7);
    map.R_Rup[6] = 42.0f;
    const float V_S30 = 760.0f;
    orvika::ground_motion_grid(r, s, east, north, {&V_S30, 1}, map.columns(), 3);
    EXPECT_EQ(map.R_Rup[6], 42.0f);  // the grid has 6 sites
    EXPECT_EQ(map.R_Rup[5], orvika::site_distances(r, 3, 2).R_Rup);
    // Per-site velocities for fewer sites than the grid: only those.
    const std::vector<float> velocities{500, 600};
    Map short_map(6);
    // A distance is never negative, so -1 marks an element that was not written. With two
    // velocities the work must stop after sites 0 and 1, leaving element 2 as it was.
    short_map.R_Rup.assign(6, -1.0f);
    orvika::ground_motion_grid(r, s, east, north, velocities, short_map.columns(), 1);
    EXPECT_NE(short_map.R_Rup[1], -1.0f);
    EXPECT_EQ(short_map.R_Rup[2], -1.0f);
}

}  // namespace
