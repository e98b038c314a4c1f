// orvika-sites end to end: the real tool writes a scenario file, the real
// orvika reports it, and every result line is the one the program's format
// gives for the map's own record and outcome computed here, character for
// character: on a grid, on a list of sites and on geographic sites. Then the
// tool's refusals: a usage error, a rupture or a scenario the program would
// not take, an unreadable sites file, each with its message and no file left.
#include <orvika/motion_map.hpp>
#include <orvika/report_format.hpp>
#include <orvika/scenario.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_orvika.hpp"

namespace {

namespace fs = std::filesystem;
using namespace orvika;
using test::ChildSetup;
using test::TempDir;

// Runs the real orvika-sites tool in a scratch directory and checks what it writes or how it
// refuses. In the accepting tests, run_sites starts the tool, report_of hands the scenario file to
// orvika and returns the result lines, and those are compared with lines built here from
// map_record, evaluate_scenario and format_result_line. The command line in scenario_options and
// the values in scenario and periods describe the same earthquake twice, so a change to one needs
// the same change to the other. The refusing tests look at the exit status, the message and what
// was left behind.
fs::path sites_binary() { return fs::path(test::orvika_bin()).parent_path() / "orvika-sites"; }

// The child works in `dir`, so relative names such as grid.txt or sites.txt resolve there. A tool
// still running after 60 seconds is killed, which leaves `exited` false and `status` at -1, so the
// checks on either fail.
test::ChildResult run_sites(const fs::path& dir, const std::vector<std::string>& args) {
    ChildSetup setup;
    setup.program = sites_binary().string();
    setup.args = args;
    setup.cwd = dir.string();
    return test::run_child(setup, 60.0);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Lines may end in LF or CRLF: "a\r\nb\n" gives "a" and "b". The final line end adds no
        // empty line, because getline stops there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The report's result lines for the tool's file.
std::vector<std::string> report_of(const fs::path& dir, const std::string& scenarios) {
    // The text names the scenario file first and the report second, then quits with q. The report
    // is read back from report.txt in the same directory.
    const test::RunOutput run = test::run_orvika(dir, scenarios + "\nreport.txt\nq\n", std::chrono::seconds(60));
    EXPECT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::string> lines = lines_of(test::read_file(dir / "report.txt"));
    EXPECT_GE(lines.size(), 2u);
    // The two leading lines are not results and are dropped. EXPECT_GE above does not stop the
    // function, so min keeps the erase in range for a shorter report: with one line, one is erased
    // and the caller's size check fails on the empty rest.
    lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(2, std::ssize(lines)));
    return lines;
}

// Strictly name, value, name, value: the loops that leave an option out step by two and take the
// even places as names. An option without a value would shift every pair after it.
const std::vector<std::string> scenario_options{"--periods", "0.01,0.2,1,3,-1", "--M", "6.8",   "--F_RV", "1",
                                                "--F_NM",    "0",               "--V_S30", "340", "--F_VS", "1"};
// The same values as scenario_options. The leading 0 is PERIOD, replaced for every record, and
// V_S30 is absent because map_record takes it separately.
const MapScenario scenario{0, 6.8f, 1, 0, 1, -999};
// Same values and same order as --periods, since report lines are matched by position.
const float periods[] = {0.01f, 0.2f, 1.0f, 3.0f, -1.0f};

// What the report must say for the sites, site by site, period by period.
void expect_map_report(const std::vector<std::string>& report, const Rupture& rupture,
                       const std::vector<double>& east, const std::vector<double>& north,
                       const std::vector<float>& velocities = {340.0f}) {
    // Checked first so that report[line] below stays in range. A failed ASSERT leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(report.size(), east.size() * std::size(periods));
    std::size_t line = 0;
    for (std::size_t i = 0; i < east.size(); ++i) {
        for (const float period : periods) {
            MapScenario s = scenario;
            s.PERIOD = period;
            // A single velocity serves all sites; otherwise the caller must pass one for each
            // site, in the order of `east`.
            const float V_S30 = velocities.size() == 1 ? velocities[0] : velocities[i];
            const ScenarioRecord record = map_record(s, rupture, V_S30, site_distances(rupture, east[i], north[i]));
            const ScenarioOutcome outcome = evaluate_scenario(record);
            ASSERT_EQ(outcome.status, ScenarioStatus::ok);
            ASSERT_EQ(report[line], format_result_line(record, outcome)) << "site " << i << ", PERIOD " << period;
            ++line;
        }
    }
}

TEST(SitesTool, verify_the_program_reports_a_grid_as_the_map_gives_it) {
    TempDir dir;
    // A range is FROM:TO:COUNT with both ends included: 33 points from -80 to 80 are 5 apart (160
    // / 32), and 25 points from -60 to 60 are also 5 apart (120 / 24).
    std::vector<std::string> args{"--rupture", "3.5,-2,30,45,2,60,20", "--east", "-80:80:33", "--north",
                                  "-60:60:25", "-o", "grid.txt"};
    args.insert(args.end(), scenario_options.begin(), scenario_options.end());
    const test::ChildResult tool = run_sites(dir.path, args);
    ASSERT_TRUE(tool.exited && tool.status == 0) << tool.err;
    // With -o the scenario goes to the file alone, so standard output must stay empty.
    EXPECT_EQ(tool.out, "");
    // The grid as numpy.linspace makes it, row by row.
    std::vector<double> east, north;
    // North is the outer loop, so east varies fastest: the sites start (-80, -60), (-75, -60), and
    // the 34th is (-80, -55).
    for (int j = 0; j < 25; ++j) {
        for (int i = 0; i < 33; ++i) {
            // The last point is the given end itself, not a computed one. Here both agree, as 32 *
            // 5 - 80 is 80.
            east.push_back(i == 32 ? 80.0 : i * 5.0 - 80.0);
            north.push_back(j == 24 ? 60.0 : j * 5.0 - 60.0);
        }
    }
    expect_map_report(report_of(dir.path, "grid.txt"), Rupture{3.5, -2, 30, 45, 2, 60, 20}, east, north);
    const std::vector<std::string> file = lines_of(test::read_file(dir.path / "grid.txt"));
    EXPECT_EQ(file[0], "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x  east north");
    // Z_TOR comes before DIP here, but --rupture gives DIP fourth and Z_TOR fifth, so "45,2" turns
    // into "2 45". The distances after -999 are left to the report comparison.
    EXPECT_TRUE(file[1].starts_with("0.01 6.8 1 0 2 45 340 1 -999 ")) << file[1];
    // The first record is the grid's first corner, its coordinates set off from the record by two
    // spaces.
    EXPECT_TRUE(file[1].ends_with("  -80 -60")) << file[1];
}

TEST(SitesTool, verify_a_list_of_sites_and_geographic_sites) {
    TempDir dir;
    // One list with every separator the reader must take: spaces, a comma with a space, a tab, a
    // blank line, and a comment both on its own line and after the numbers. It holds four sites,
    // so the report must have 20 result lines.
    const std::string list = "# east north\n0 0\n-12.25, 7.5\n\n  100\t-3 # far\n0.001 -0.001\n";
    test::write_file(dir.path / "sites.txt", list);
    std::vector<std::string> args{"--rupture", "0,0,200,70,0.5,25,12", "--sites", "sites.txt", "-o", "list.txt"};
    args.insert(args.end(), scenario_options.begin(), scenario_options.end());
    test::ChildResult tool = run_sites(dir.path, args);
    ASSERT_TRUE(tool.exited && tool.status == 0) << tool.err;
    expect_map_report(report_of(dir.path, "list.txt"), Rupture{0, 0, 200, 70, 0.5f, 25, 12},
                      {0, -12.25, 100, 0.001}, {0, 7.5, -3, -0.001});

    // Each site's own V_S30 in a third column, read as the program reads it.
    test::write_file(dir.path / "soils.txt", "0 0 760\n-12.25, 7.5, 180.5\n100 -3 1130 # rock\n");
    std::vector<std::string> own{"--rupture", "0,0,200,70,0.5,25,12", "--sites", "soils.txt", "-o", "soils-out.txt"};
    // Copies the options pair by pair without --V_S30, because the third column supplies it and
    // giving both is refused.
    for (std::size_t k = 0; k < scenario_options.size(); k += 2) {
        if (scenario_options[k] != "--V_S30") own.insert(own.end(), {scenario_options[k], scenario_options[k + 1]});
    }
    tool = run_sites(dir.path, own);
    ASSERT_TRUE(tool.exited && tool.status == 0) << tool.err;
    // Three velocities for three sites, so expect_map_report takes them by site instead of using
    // one throughout.
    expect_map_report(report_of(dir.path, "soils-out.txt"), Rupture{0, 0, 200, 70, 0.5f, 25, 12},
                      {0, -12.25, 100}, {0, 7.5, -3}, {760.0f, 180.5f, 1130.0f});

    // Longitude and latitude: the sites through the rupture's local plane.
    test::write_file(dir.path / "places.txt", "138.2 36.1\n137.9,35.6\n139 37\n");
    // Here the first two rupture numbers are longitude and latitude, and no -o is given, so the
    // scenario arrives in tool.out.
    args = {"--rupture", "138.0,36.0,45,60,1,40,15", "--geographic", "--sites", "places.txt"};
    args.insert(args.end(), scenario_options.begin(), scenario_options.end());
    tool = run_sites(dir.path, args);  // to standard output
    ASSERT_TRUE(tool.exited && tool.status == 0) << tool.err;
    EXPECT_TRUE(tool.out.starts_with("PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x  lon lat\n"));
    // Saved to a file because orvika is given its scenarios by file name.
    test::write_file(dir.path / "geo.txt", tool.out);
    std::vector<double> east, north;
    for (const auto& [lon, lat] : {std::pair{138.2, 36.1}, std::pair{137.9, 35.6}, std::pair{139.0, 37.0}}) {
        // Offsets are taken from the rupture's own reference point (138, 36), which is why the
        // expected rupture below sits at 0, 0 with its other five numbers unchanged.
        const EastNorth p = local_east_north(138.0, 36.0, lon, lat);
        east.push_back(p.east);
        north.push_back(p.north);
    }
    expect_map_report(report_of(dir.path, "geo.txt"), Rupture{0, 0, 45, 60, 1, 40, 15}, east, north);
}

// One command line and a part of the message it must produce. The text is searched for, so it may
// stop before the end of the real message.
struct Refusal {
    std::vector<std::string> args;
    std::string message;  // on standard error, after "orvika-sites: "
};

TEST(SitesTool, verify_each_refusal_leaves_no_file) {
    const std::vector<std::string> grid{"--east", "-10:10:3", "--north", "-10:10:3", "-o", "out.txt"};
    // Adds the grid and, unless told otherwise, the common scenario options. Cases that give their
    // own --M or --periods pass false, since a repeated option is refused for that reason and
    // would hide the intended message.
    const auto with = [&](std::vector<std::string> args, bool options = true) {
        args.insert(args.end(), grid.begin(), grid.end());
        if (options) args.insert(args.end(), scenario_options.begin(), scenario_options.end());
        return args;
    };
    // Some cases are wrong in more than one way and so also fix which complaint wins: the one with
    // --M twice lacks --F_RV too, and the one with "0:1:0" gets a second --east from the grid. In
    // the "0.2,0.015" case the first period is acceptable and the second is not, yet no file may
    // remain.
    const Refusal refusals[] = {
        {with({}), "no --rupture given"},
        {with({"--rupture", "0,0,0,45,2,10"}), "--rupture needs 7 comma-separated numbers"},
        {with({"--rupture", "0,0,0,95,2,10,10"}), "--rupture: DIP must lie in 0 to 90 degrees"},
        {with({"--rupture", "0,0,0,45,-1,10,10"}), "--rupture: Z_TOR must be 0 or more"},
        {with({"--rupture", "0,0,0,45,x,10,10"}), "--rupture: '0,0,0,45,x,10,10' holds something"},
        {with({"--rupture", "0,0,0,45,2,10,10", "--periods", "0.015"}, false), "no --M given"},
        {with({"--rupture", "0,0,0,45,2,10,10", "--M", "7", "--F_RV", "1", "--F_NM", "0", "--V_S30", "760",
               "--F_VS", "0", "--periods", "0.2,0.015"},
              false),
         "the program would not take the record for site 1, PERIOD 0.015: * 0.015-sec period is not in ORVIKA model."},
        {with({"--rupture", "0,0,0,45,2,10,10", "--M", "7", "--F_RV", "1", "--F_NM", "1", "--V_S30", "760",
               "--F_VS", "0", "--periods", "0.2"},
              false),
         "F_RV and F_NM can not be 1 at the same time"},
        {with({"--rupture", "0,0,0,45,2,10,10", "--M", "7", "--M", "7"}, false), "--M given twice"},
        {with({"--rupture", "0,0,0,45,2,10,10", "--east", "0:1:0"}, false), "--east needs FROM:TO:COUNT"},
        {{"--rupture", "0,0,0,45,2,10,10", "--sites", "missing.txt", "-o", "out.txt", "--periods", "1", "--M", "7",
          "--F_RV", "0", "--F_NM", "0", "--V_S30", "760", "--F_VS", "0"},
         "missing.txt"},
        {with({"--rupture", "0,0,0,45,2,10,10", "--bogus", "1"}), "unknown option '--bogus'"},
    };
    for (const Refusal& r : refusals) {
        // A new directory for each case, so that the emptiness check cannot see another case's
        // files.
        TempDir dir;
        const test::ChildResult tool = run_sites(dir.path, r.args);
        EXPECT_TRUE(tool.exited && tool.status == 2) << r.message;
        EXPECT_TRUE(tool.err.starts_with("orvika-sites: ")) << tool.err;
        EXPECT_NE(tool.err.find(r.message), std::string::npos) << tool.err;
        // Wider than looking for out.txt: a leftover under any other name fails as well.
        EXPECT_TRUE(fs::is_empty(dir.path)) << r.message;
    }
}

TEST(SitesTool, verify_a_bad_sites_file_is_named) {
    struct Case {
        const char* file;
        bool V_S30;  // --V_S30 given too
        const char* error;
    };
    // The first row of numbers settles how many columns the later rows need: after "1 2 760" the
    // row "3 4" is short, and after "1 2" the row "3 4 760" is too long. Only then does it matter
    // whether --V_S30 agrees with the file.
    const Case cases[] = {
        {"1 2\n3 four\n", true, "sites.txt: line 2: not two finite numbers: '3 four'"},
        {"1 2 760\n3 4\n", false, "sites.txt: line 2: not three finite numbers (east, north, V_S30): '3 4'"},
        {"1 2\n3 4 760\n", true, "sites.txt: line 2: not two finite numbers: '3 4 760'"},
        {"1 2 76x\n", false, "sites.txt: line 1: not three finite numbers (east, north, V_S30): '1 2 76x'"},
        {"1 2 760\n", true, "V_S30 given twice: by --V_S30 and in sites.txt"},
        {"1 2\n", false, "no --V_S30 given, and sites.txt holds no V_S30 column"},
        {"# nothing\n\n", true, "sites.txt: no sites in the file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        test::write_file(dir.path / "sites.txt", c.file);
        std::vector<std::string> args{"--rupture", "0,0,0,45,2,10,10", "--sites", "sites.txt", "--periods", "1", "--M",
                                      "7", "--F_RV", "0", "--F_NM", "0", "--F_VS", "0"};
        if (c.V_S30) args.insert(args.end(), {"--V_S30", "760"});
        const test::ChildResult tool = run_sites(dir.path, args);
        EXPECT_EQ(tool.status, 2) << c.file;
        // The whole of standard error is compared, so a second message or a missing line end fails
        // too.
        EXPECT_EQ(tool.err, "orvika-sites: " + std::string(c.error) + "\n");
        // No -o is given, so any record written before the refusal would show up here.
        EXPECT_EQ(tool.out, "");
    }
}

}  // namespace

namespace {

// The scenario options without those a sites file may give.
std::vector<std::string> options_without(const std::vector<std::string_view>& names) {
    std::vector<std::string> kept;
    // Drops a name together with its value. A name that is not among the options changes nothing.
    for (std::size_t k = 0; k < scenario_options.size(); k += 2) {
        bool drop = false;
        for (std::string_view name : names) drop = drop || scenario_options[k] == name;
        if (!drop) kept.insert(kept.end(), {scenario_options[k], scenario_options[k + 1]});
    }
    return kept;
}

TEST(SitesTool, verify_a_sites_file_with_a_header_gives_each_site_its_ground) {
    TempDir dir;
    test::write_file(dir.path / "ground.csv",
                     "# the core's one reader\nZ1,east,north,F_VS,V_S30\n-999,0,0,1,760\n250.5,-12.25,7.5,0,180.5\n");
    std::vector<std::string> args{"--rupture", "0,0,200,70,0.5,25,12", "--sites", "ground.csv", "-o", "out.txt"};
    // Z1 needs no removal, as scenario_options does not hold it.
    const std::vector<std::string> rest = options_without({"--V_S30", "--F_VS"});
    args.insert(args.end(), rest.begin(), rest.end());
    const test::ChildResult tool = run_sites(dir.path, args);
    ASSERT_TRUE(tool.exited && tool.status == 0) << tool.err;
    const std::vector<std::string> report = report_of(dir.path, "out.txt");
    const Rupture rupture{0, 0, 200, 70, 0.5f, 25, 12};
    const double east[] = {0, -12.25}, north[] = {0, 7.5};
    // The file puts its columns in another order (Z1 first, V_S30 last), so these match only if
    // the tool goes by the header's names.
    const float V_S30[] = {760.0f, 180.5f}, F_VS[] = {1.0f, 0.0f}, Z1[] = {-999.0f, 250.5f};
    ASSERT_EQ(report.size(), 2 * std::size(periods));
    std::size_t line = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        for (const float period : periods) {
            MapScenario s = scenario;
            s.PERIOD = period;
            ScenarioRecord record = map_record(s, rupture, V_S30[i], site_distances(rupture, east[i], north[i]));
            // map_record has filled in the scenario's common F_VS and Z1; the site's own values
            // must replace them before the record is evaluated and formatted.
            record.F_VS = F_VS[i];
            record.Z1 = Z1[i];
            EXPECT_EQ(report[line++], format_result_line(record, evaluate_scenario(record))) << "site " << i;
        }
    }
}

TEST(SitesTool, verify_a_headed_sites_file_names_its_wrong_line_and_column) {
    struct Case {
        const char* file;
        std::vector<std::string_view> dropped;  // options the file stands in for
        bool geographic;
        const char* error;
    };
    const Case cases[] = {
        {"east,north,V_S30\n1,2,760\n3,x,760\n", {"--V_S30"}, false,
         "sites.txt: line 3, column 2 (north): 'x' is not a finite number"},
        {"east north vs30\n1 2 760\n", {"--V_S30"}, false,
         "sites.txt: line 1, column 3: 'vs30' is not a column of a sites file (east, north or lon, lat; V_S30, "
         "F_VS, Z1)"},
        {"east,north,F_VS\n1,2,1\n", {}, false, "F_VS given twice: by --F_VS and in sites.txt"},
        {"east,north\n1,2\n", {"--F_VS"}, false, "no --F_VS given, and sites.txt holds no F_VS column"},
        {"lon,lat\n138,36\n", {}, false, "sites.txt: the sites are lon and lat: give --geographic"},
        {"east,north\n1,2\n", {}, true, "sites.txt: the sites are east and north, not lon and lat (--geographic)"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        test::write_file(dir.path / "sites.txt", c.file);
        std::vector<std::string> args{"--rupture", "0,0,0,45,2,10,10", "--sites", "sites.txt"};
        if (c.geographic) args.push_back("--geographic");
        const std::vector<std::string> rest = options_without(c.dropped);
        args.insert(args.end(), rest.begin(), rest.end());
        const test::ChildResult tool = run_sites(dir.path, args);
        EXPECT_EQ(tool.status, 2) << c.file;
        EXPECT_EQ(tool.err, "orvika-sites: " + std::string(c.error) + "\n");
        EXPECT_EQ(tool.out, "");
    }
}

}  // namespace
