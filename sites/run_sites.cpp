/*
 * Carries one run from the arguments to the finished file. run_request parses the options, checks
 * the rupture, and has load_sites fill in the coordinates of a SiteRecords and make_records its
 * records; the text made from them is read back before it is written. A step that fails ends the
 * run with a note on stderr and status 2. run_sites holds the output file outside that chain, so
 * it outlives an exception that cuts the run short.
 */
#include "sites/run_sites.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include <orvika/motion_map.hpp>
#include <orvika/scenario.hpp>
#include <orvika/sites.hpp>

#include "sites/command_line.hpp"
#include "sites/decimal_text.hpp"
#include "sites/scenario_text.hpp"
#include "tool_io/input_file.hpp"
#include "tool_io/output_file.hpp"
#include "tool_io/standard_descriptors.hpp"

namespace orvika::sites {
namespace {

constexpr int status_failure = 2;

// Messages go to stderr because standard output may carry the scenario file itself.
void note(const std::string& text) { std::fprintf(stderr, "orvika-sites: %s\n", text.c_str()); }

// A value the sites file and an option may both give: one of them, or
// neither where the option may be left out.
bool given_once(const Request& request, const char* name, bool in_file, bool by_option, bool needed,
                std::string& error) {
    if (in_file && by_option) {
        error = std::string(name) + " given twice: by --" + name + " and in " + request.sites_path;
        return false;
    }
    if (needed && !in_file && !by_option) {
        error = std::string("no --") + name + " given, and " + request.sites_path + " holds no " + name + " column";
        return false;
    }
    return true;
}

// Fills x and y, and from a file also its line numbers and whichever ground columns it has;
// records and periods are left to make_records. A grid leaves lines empty, which is how site_named
// tells the two apart. The identity of the file read goes into inputs for output.open.
bool load_sites(const Request& request, SiteRecords& sites, std::vector<tool_io::FileIdentity>& inputs,
                std::string& error) {
    if (!request.grid) {
        std::string text;
        tool_io::FileIdentity identity;
        if (!tool_io::read_file_whole(request.sites_path, text, error, &identity, longest_sites_line)) return false;
        inputs.push_back(identity);
        SitesRead read =
            read_sites(text, request.geographic ? SitePositions::lon_lat : SitePositions::east_north);
        if (!read.ok()) {
            error = request.sites_path + ": " + read.error;
            return false;
        }
        // A header line in the file can name its own columns, so the kind of position read may
        // differ from the one asked for. Without this test degrees would be worked with as
        // kilometres, or the reverse.
        if ((read.sites.positions == SitePositions::lon_lat) != request.geographic) {
            error = request.sites_path + (request.geographic ? ": the sites are east and north, not lon and lat (--geographic)"
                                                             : ": the sites are lon and lat: give --geographic");
            return false;
        }
        sites.x = std::move(read.sites.x);
        sites.y = std::move(read.sites.y);
        sites.V_S30 = std::move(read.sites.V_S30);
        sites.F_VS = std::move(read.sites.F_VS);
        sites.Z1 = std::move(read.sites.Z1);
        sites.lines = std::move(read.lines);
        // V_S30 and F_VS must come from exactly one of the file and the option; Z1 may come from
        // neither.
        return given_once(request, "V_S30", !sites.V_S30.empty(), request.V_S30_given, true, error) &&
               given_once(request, "F_VS", !sites.F_VS.empty(), request.F_VS_given, true, error) &&
               given_once(request, "Z1", !sites.Z1.empty(), request.Z1_given, false, error);
    }
    const std::vector<double> east = axis_values(request.east), north = axis_values(request.north);
    // North is the outer loop, so the sites run along east row by row: with east 0, 1 and north 5,
    // 6 they are (0, 5), (1, 5), (0, 6), (1, 6).
    for (double y : north) {
        for (double x : east) {
            sites.x.push_back(x);
            sites.y.push_back(y);
        }
    }
    return true;
}

std::string shortest(double value) {
    // 32 characters hold the shortest form of any double. to_chars writes no terminating null,
    // hence the string made from a pointer pair.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The site as the user gave it: its line of the sites file, or its place in the grid.
std::string site_named(const Request& request, const SiteRecords& sites, std::size_t i) {
    const std::string place = "(" + shortest(sites.x[i]) + ", " + shortest(sites.y[i]) + ")";
    if (!sites.lines.empty()) {
        return request.sites_path + ": line " + std::to_string(sites.lines[i]) + ": the site " + place;
    }
    return "site " + std::to_string(i + 1) + " of the grid " + place;
}

// The scenario file holds floats: a distance past the largest is Inf, which
// no record can carry.
bool distances_fit(const Request& request, const SiteRecords& sites, std::size_t i, const float (&distance)[3],
                   std::string& error) {
    // The order has to match that of the distances in the array make_records passes.
    static constexpr const char* names[3] = {"R_Rup", "R_JB", "R_x"};
    for (int k = 0; k < 3; ++k) {
        if (std::isfinite(distance[k])) continue;
        error = site_named(request, sites, i) + " is too far from the rupture: its " + names[k] + " is " +
                (std::isnan(distance[k]) ? std::string("not a number") : std::string("beyond")) +
                " the largest distance a scenario file holds (the largest float, about 3.4e38 km)";
        return false;
    }
    return true;
}

// Every site's records, site-major, through the map; false with `error` at
// the first record the program would not take.
bool make_records(const Request& request, SiteRecords& sites, std::string& error) {
    // The collection the core maps: each site's ground from the file, or
    // the option's one value for all.
    Sites where;
    where.positions = request.geographic ? SitePositions::lon_lat : SitePositions::east_north;
    where.x = sites.x;
    where.y = sites.y;
    where.V_S30 = sites.V_S30.empty() ? std::vector<float>{request.V_S30} : sites.V_S30;
    where.F_VS = sites.F_VS.empty() ? std::vector<float>{request.scenario.F_VS} : sites.F_VS;
    where.Z1 = sites.Z1.empty() ? std::vector<float>{request.scenario.Z1} : sites.Z1;
    Rupture rupture = request.rupture;
    const std::size_t n = where.size();
    std::vector<double> east(n), north(n);
    // With --geographic the positions must be worked out while rupture still holds its longitude
    // and latitude. They then lie in a plane whose origin is that first end, so the next line
    // moves this copy of the rupture to 0, 0.
    site_plane_positions(where, rupture.east, rupture.north, east, north);
    if (request.geographic) rupture.east = rupture.north = 0.0;
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> outcomes(n);
    sites.periods = request.periods.size();
    // Sized in advance because the loops below go period by period while the records lie site by
    // site: with 3 periods, site 1 at period 2 goes to slot 1 * 3 + 2 = 5.
    sites.records.resize(n * sites.periods);
    for (std::size_t p = 0; p < sites.periods; ++p) {
        MapScenario scenario = request.scenario;
        scenario.PERIOD = request.periods[p];
        ground_motion_at_sites(rupture, scenario, where, east, north, {R_Rup, R_JB, R_x, outcomes}, 0);
        for (std::size_t i = 0; i < n; ++i) {
            // Comes before the outcome test, so that an infinite distance is reported as a site
            // too far away and not as a record refused.
            if (!distances_fit(request, sites, i, {R_Rup[i], R_JB[i], R_x[i]}, error)) return false;
            ScenarioRecord record = map_record(scenario, rupture, site_value(where.V_S30, i, 0.0f),
                                               {R_Rup[i], R_JB[i], R_x[i]});
            // scenario carries only the options' values, so each site's own F_VS and Z1 are put in
            // here, before scenario_message may be given the record.
            record.F_VS = site_value(where.F_VS, i, 0.0f);
            record.Z1 = site_value(where.Z1, i, -999.0f);
            if (outcomes[i].status != ScenarioStatus::ok) {
                error = "the program would not take the record for site " + std::to_string(i + 1) + ", PERIOD " +
                        round_trip_decimal(request.periods[p]) + ": " + scenario_message(record, outcomes[i]);
                return false;
            }
            sites.records[i * sites.periods + p] = record;
        }
    }
    return true;
}

int run_request(const std::vector<std::string_view>& arguments, tool_io::OutputFile& output) {
    Request request;
    std::string error;
    if (!parse_command_line(arguments, request, error)) {
        note(error);
        std::fwrite(usage_text.data(), 1, usage_text.size(), stderr);
        return status_failure;
    }
    if (request.help) {
        std::fwrite(usage_text.data(), 1, usage_text.size(), stdout);
        return 0;
    }
    if (const RuptureProblem problem = rupture_problem(request.rupture); problem != RuptureProblem::none) {
        note("--rupture: " + std::string(rupture_problem_text(problem)));
        return status_failure;
    }
    SiteRecords sites;
    std::vector<tool_io::FileIdentity> inputs;
    // The output is opened once the sites are read, so that a sites file
    // named as the output too is refused before the records are worked out.
    if (!load_sites(request, sites, inputs, error) || !(error = output.open(request.output_path, inputs)).empty() ||
        !make_records(request, sites, error)) {
        note(error);
        return status_failure;
    }
    const std::string text = scenario_text(sites, request.geographic);
    // Checked while the text is still only in memory, so a mismatch ends the run before any of it
    // is written.
    if (!reads_back(text, sites.records)) {
        note("internal error: the program's reader does not read the file back as written");
        return status_failure;
    }
    error = output.write(text);
    if (error.empty()) error = output.commit();
    if (!error.empty()) {
        note(error + output.left_behind());
        return status_failure;
    }
    return 0;
}

}  // namespace

int run_sites(const std::vector<std::string_view>& arguments) {
    // A grid too large for memory, or threads that cannot start, end the run
    // with a word, not an abort.
    tool_io::reserve_standard_descriptors();
    tool_io::OutputFile output;  // removed again on any failure
    try {
        return run_request(arguments, output);
    } catch (const std::bad_alloc&) {
        note("not enough memory for the records of so many sites and periods");
    } catch (const std::length_error&) {
        // A vector asked for more elements than it can ever hold throws length_error, not
        // bad_alloc, and neither derives from the other, so a huge COUNT may end in this handler.
        note("not enough memory for the records of so many sites and periods");
    } catch (const std::system_error& e) {
        note(std::string("cannot start the threads: ") + e.what());
    }
    return status_failure;
}

}  // namespace orvika::sites
