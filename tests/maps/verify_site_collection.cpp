// A sites file reads to the sites it holds, with each value the float the
// program would read, and a wrong one is named by line and column; the
// record step at each site of a collection is evaluate_scenario's on that
// site's own record, on one thread and on many.
#include <orvika/motion_map.hpp>
#include <orvika/scenario.hpp>
#include <orvika/sites.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using orvika::read_sites;
using orvika::SitePositions;
using orvika::Sites;

// Values must follow the column's name, not its place: Z1 comes first and lat before lon, yet x
// must hold the longitudes and y the latitudes. The same text mixes spaces around commas, both
// line endings, a blank line and a trailing comment.
TEST(SiteCollection, verify_a_header_names_the_columns_in_any_order) {
    const auto read = read_sites("# a comment\nZ1, lat ,lon, V_S30\r\n\n-999,34.2,-118.5,760 # site 1\r\n"
                                 "120.5,34.3,-118.4,250\n");
    ASSERT_TRUE(read.ok()) << read.error;
    const Sites& s = read.sites;
    EXPECT_EQ(s.positions, SitePositions::lon_lat);
    EXPECT_EQ(s.x, (std::vector<double>{-118.5, -118.4}));
    EXPECT_EQ(s.y, (std::vector<double>{34.2, 34.3}));
    EXPECT_EQ(s.V_S30, (std::vector<float>{760.0f, 250.0f}));
    EXPECT_EQ(s.Z1, (std::vector<float>{-999.0f, 120.5f}));
    // A column the header does not name leaves its vector empty rather than filled with a default,
    // and sites_problem still accepts the collection.
    EXPECT_TRUE(s.F_VS.empty());
    EXPECT_EQ(orvika::sites_problem(s), orvika::SitesProblem::none);
}

// A D stands for the exponent letter, so 2.5D2 is 2.5 x 10^2 = 250; with no letter at all the sign
// opens the exponent, so 7.6+2 is 760.
TEST(SiteCollection, verify_values_read_as_the_program_reads_them) {
    // The program's spellings, and its float for a decimal.
    const auto read = read_sites("east north V_S30 F_VS\n1 2 2.5D2 1\n3 4 7.6+2 0\n");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.sites.positions, SitePositions::east_north);
    EXPECT_EQ(read.sites.V_S30, (std::vector<float>{250.0f, 760.0f}));
    EXPECT_EQ(read.sites.F_VS, (std::vector<float>{1.0f, 0.0f}));
}

TEST(SiteCollection, verify_a_wrong_field_is_named_by_line_and_column) {
    struct Case {
        const char* text;
        std::size_t line, column;
        const char* error;
    };
    const Case cases[] = {
        {"east,north,V_S30\n1,2,760\n3,x,760\n", 3, 2, "line 3, column 2 (north): 'x' is not a finite number"},
        {"east,north,V_S30\n1,2,76x\n", 2, 3, "line 2, column 3 (V_S30): '76x' is not a finite number"},
        {"east,north,V_S30\n1,2,inf\n", 2, 3, "line 2, column 3 (V_S30): 'inf' is not a finite number"},
        {"east,north,V_S30\n1,,760\n", 2, 2, "line 2, column 2 (north): '' is not a finite number"},
        {"east,north,V_S30\n1,2\n", 2, 3, "line 2: 2 fields where the header names 3: '1,2'"},
        {"east,north\n1,2,3\n", 2, 3, "line 2: 3 fields where the header names 2: '1,2,3'"},
        {"\neast,north,vs30\n", 2, 3,
         "line 2, column 3: 'vs30' is not a column of a sites file (east, north or lon, lat; V_S30, F_VS, Z1)"},
        {"east,north,Z1,Z1\n", 1, 4, "line 1, column 4 (Z1): the column is named twice"},
        {"east,lat,V_S30\n", 1, 0, "line 1: the header names the positions as east and north, or as lon and lat"},
        {"lon,lat,north\n", 1, 0, "line 1: the header names the positions as east and north, or as lon and lat"},
        {"east,north\n# none\n", 0, 0, "no sites in the file"},
        {"1 2\n3 four\n", 2, 2, "line 2: not two finite numbers: '3 four'"},
        {"1 2 760\n3 4\n", 2, 0, "line 2: not three finite numbers (east, north, V_S30): '3 4'"},
        // A CR LF line is quoted without its CR, which would send a terminal's cursor back.
        {"east,north,V_S30\r\n1,2\r\n", 2, 3, "line 2: 2 fields where the header names 3: '1,2'"},
        {"1 2 760\r\n3 4\r\n", 2, 0, "line 2: not three finite numbers (east, north, V_S30): '3 4'"},
    };
    for (const Case& c : cases) {
        const auto read = read_sites(c.text);
        EXPECT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error, c.error) << c.text;
        EXPECT_EQ(read.line, c.line) << c.text;
        EXPECT_EQ(read.column, c.column) << c.text;
    }
}

// The mark is a string literal of its own because a hex escape takes in every hex digit after it:
// joined up, the e of east or the 1 of a number would become part of the last escape.
TEST(SiteCollection, verify_a_byte_order_mark_before_the_first_line_is_no_part_of_it) {
    // As a spreadsheet saves "CSV UTF-8", with a header or without one.
    auto read = read_sites("\xEF\xBB\xBF" "east,north,V_S30\r\n1,2,300\r\n3,4,760\r\n");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.sites.x, (std::vector<double>{1.0, 3.0}));
    EXPECT_EQ(read.sites.V_S30, (std::vector<float>{300.0f, 760.0f}));
    EXPECT_EQ(read.lines, (std::vector<std::size_t>{2, 3}));
    read = read_sites("\xEF\xBB\xBF" "-118.5 34.2\n", SitePositions::lon_lat);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.sites.x, (std::vector<double>{-118.5}));
    // Only at the start: elsewhere it is a character a field holds.
    read = read_sites("east,north,V_S30\n\xEF\xBB\xBF" "1,2,300\n");
    EXPECT_EQ(read.error, "line 2, column 1 (east): '\xEF\xBB\xBF" "1' is not a finite number");
}

TEST(SiteCollection, verify_a_line_over_the_longest_is_refused_and_one_at_it_read) {
    // A comment pads the line; the numbers before it are what is read.
    const auto line_of = [](std::size_t length) { return "1 2 #" + std::string(length - 5, 'x'); };
    // The line feed is not counted in the length, but the comment is.
    auto read = read_sites("0 0\n" + line_of(orvika::longest_sites_line) + "\n");
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.sites.size(), 2u);
    const std::string too_long = "0 0\n" + line_of(orvika::longest_sites_line + 1);
    // The limit has to hold for a last line with no line feed as well as for one that is ended.
    for (const std::string& text : {too_long, too_long + "\n"}) {
        read = read_sites(text);
        EXPECT_EQ(read.error, "line 2: longer than 65536 characters");
        EXPECT_EQ(read.line, 2u);
        EXPECT_EQ(read.column, 0u);
    }
}

TEST(SiteCollection, verify_a_headerless_file_takes_its_positions_form) {
    const auto read = read_sites("-118.5,34.2\n-118.4 34.3\n", SitePositions::lon_lat);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.sites.positions, SitePositions::lon_lat);
    EXPECT_EQ(read.sites.x, (std::vector<double>{-118.5, -118.4}));
    EXPECT_TRUE(read.sites.V_S30.empty());
    // A successful read does not mean the sites can be computed: V_S30 may be left out of the
    // file, and it is sites_problem that reports it.
    EXPECT_EQ(orvika::sites_problem(read.sites), orvika::SitesProblem::no_V_S30);
}

// Unlike ==, this tells -0 from +0 and lets a NaN match a NaN of the same bits.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

TEST(SiteCollection, verify_each_site_is_the_record_step_on_its_own_ground) {
    Sites sites;
    const std::size_t n = 1000;
    // The cycles of 13 velocities, 2 flags and 21 steps of Z1 (3 by 7) share no factor, so every
    // combination comes up within 546 sites. Positions run from (-40, 30) to (39.92, -19.95).
    for (std::size_t i = 0; i < n; ++i) {
        sites.x.push_back(-40.0 + 0.08 * static_cast<double>(i));
        sites.y.push_back(30.0 - 0.05 * static_cast<double>(i));
        sites.V_S30.push_back(180.0f + static_cast<float>(i % 13) * 60.0f);
        sites.F_VS.push_back(static_cast<float>(i % 2));
        sites.Z1.push_back(i % 3 == 0 ? -999.0f : static_cast<float>(i % 7) * 80.0f);
    }
    orvika::Rupture rupture{2.0, -3.0, 120.0, 40.0f, 3.0f, 20.0, 15.0};
    orvika::MapScenario scenario{0.2f, 6.7f, 1.0f, 0.0f, 0.5f, 400.0f};  // F_VS and Z1 not used
    std::vector<double> east(n), north(n);
    // The expected distances below take x and y directly as east and north, so the test relies on
    // this call passing plane positions through unchanged.
    orvika::site_plane_positions(sites, 0.0, 0.0, east, north);
    orvika::ThreadPool pool(3);
    // 0 is a marker for the overload that takes the pool, not a thread count. Neither 7 nor 3
    // divides 1000, so the sites cannot be split into equal shares.
    for (unsigned threads : {1u, 7u, 0u}) {
        // The outputs are made anew for each pass, so values left by an earlier one cannot hide a
        // site that was skipped.
        std::vector<float> R_Rup(n), R_JB(n), R_x(n);
        std::vector<orvika::ScenarioOutcome> outcomes(n);
        if (threads != 0) {
            orvika::ground_motion_at_sites(rupture, scenario, sites, east, north, {R_Rup, R_JB, R_x, outcomes},
                                           threads);
        } else {
            orvika::ground_motion_at_sites(rupture, scenario, sites, east, north, {R_Rup, R_JB, R_x, outcomes}, pool);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const orvika::SiteDistances d = orvika::site_distances(rupture, sites.x[i], sites.y[i]);
            orvika::ScenarioRecord r = orvika::map_record(scenario, rupture, sites.V_S30[i], d);
            // map_record is given only the site's V_S30 and distances, so the site's own flag and
            // depth must replace what it set before the record is evaluated.
            r.F_VS = sites.F_VS[i];
            r.Z1 = sites.Z1[i];
            const orvika::ScenarioOutcome want = orvika::evaluate_scenario(r);
            // The distances are checked before the outcomes, so a failure here points to the
            // geometry rather than the model. ASSERT ends the test at the first site that differs.
            ASSERT_TRUE(same_bits(R_Rup[i], d.R_Rup) && same_bits(R_JB[i], d.R_JB) && same_bits(R_x[i], d.R_x));
            ASSERT_TRUE(same_bits(outcomes[i].results.PSA, want.results.PSA) &&
                        same_bits(outcomes[i].results.Sigma_N0, want.results.Sigma_N0) &&
                        same_bits(outcomes[i].Z1, want.Z1) && outcomes[i].status == want.status)
                << "site " << i << ", threads " << threads << " (0: a pool of 3)";
        }
    }
}

TEST(SiteCollection, verify_geographic_sites_go_through_the_rupture_projection) {
    Sites sites;
    sites.positions = SitePositions::lon_lat;
    sites.x = {-118.5, -118.0, -119.2};
    sites.y = {33.9, 34.6, 34.1};
    std::vector<double> east(3), north(3);
    // The origin is given longitude first, in the order of x and y. The first site lies due south
    // of it, the others to its east and west.
    orvika::site_plane_positions(sites, -118.5, 34.2, east, north);
    for (std::size_t i = 0; i < 3; ++i) {
        const orvika::EastNorth want = orvika::local_east_north(-118.5, 34.2, sites.x[i], sites.y[i]);
        // Exact equality holds only while both paths do the same arithmetic; a regrouped formula
        // in one of them could differ in the last bit.
        EXPECT_EQ(east[i], want.east);
        EXPECT_EQ(north[i], want.north);
    }
}

}  // namespace
