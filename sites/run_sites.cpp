/*
 * Turns the command line into a scenario file in one pass: parse, check the rupture, collect the
 * sites, evaluate a record per site and period, format the text, read it back, and only then write
 * it. SiteRecords carries the state between the steps: load_sites fills the coordinates and any
 * V_S30 column, make_records adds the records and the period count, and the text step needs both.
 * Those two report failure by returning false with an error string, which run_request prints
 * before returning 2.
 */
#include "sites/run_sites.hpp"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include <orvika/motion_map.hpp>
#include <orvika/scenario.hpp>

#include "report/output_file.hpp"
#include "sites/command_line.hpp"
#include "sites/decimal_text.hpp"
#include "sites/scenario_text.hpp"
#include "sites/site_list.hpp"

namespace orvika::sites {
namespace {

constexpr int status_failure = 2;

void note(const std::string& text) { std::fprintf(stderr, "orvika-sites: %s\n", text.c_str()); }

bool load_sites(const Request& request, SiteRecords& sites, std::string& error) {
    if (!request.grid) {
        std::string text;
        if (!report::read_file_whole(request.sites_path, text, error)) return false;
        if (!parse_site_list(text, sites.x, sites.y, sites.V_S30, error)) {
            error = request.sites_path + ": " + error;
            return false;
        }
        // True when exactly one source gave V_S30: no column with --V_S30, or a column without it.
        // Both or neither falls through to the error below.
        if (sites.V_S30.empty() == request.V_S30_given) return true;
        error = request.V_S30_given ? "V_S30 given twice: by --V_S30 and in " + request.sites_path
                                    : "no --V_S30 given, and " + request.sites_path + " holds no V_S30 column";
        return false;
    }
    const std::vector<double> east = axis_values(request.east), north = axis_values(request.north);
    for (double y : north) {
        for (double x : east) {
            sites.x.push_back(x);
            sites.y.push_back(y);
        }
    }
    return true;
}

// Every site's records, site-major, through the map; false with `error` at
// the first record the program would not take.
bool make_records(const Request& request, SiteRecords& sites, std::string& error) {
    Rupture rupture = request.rupture;
    std::vector<double> east = sites.x, north = sites.y;
    if (request.geographic) {
        local_east_north(rupture.east, rupture.north, sites.x, sites.y, east, north);
        // Zeroed only after the call above has used this end as the plane's origin; from here its
        // position is relative to itself. sites.x and sites.y keep the longitudes and latitudes
        // for the file.
        rupture.east = rupture.north = 0.0;
    }
    const std::size_t n = east.size();
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> outcomes(n);
    // Length 1 when --V_S30 gave one value for all sites, otherwise one value per site.
    const std::span<const float> V_S30 =
        sites.V_S30.empty() ? std::span<const float>(&request.V_S30, 1) : std::span<const float>(sites.V_S30);
    sites.periods = request.periods.size();
    sites.records.resize(n * sites.periods);
    // Periods run in the outer loop, so a bad record at the first period is reported before one at
    // the second, whatever their sites.
    for (std::size_t p = 0; p < sites.periods; ++p) {
        MapScenario scenario = request.scenario;
        scenario.PERIOD = request.periods[p];
        ground_motion_sites(rupture, scenario, east, north, V_S30, {R_Rup, R_JB, R_x, outcomes}, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const ScenarioRecord record =
                map_record(scenario, rupture, V_S30.size() == 1 ? V_S30[0] : V_S30[i], {R_Rup[i], R_JB[i], R_x[i]});
            if (outcomes[i].status != ScenarioStatus::ok) {
                error = "the program would not take the record for site " + std::to_string(i + 1) + ", PERIOD " +
                        round_trip_decimal(request.periods[p]) + ": " + scenario_message(record, outcomes[i]);
                return false;
            }
            // With 3 periods, site 2's period 1 lands at 2 * 3 + 1 = 7, counting from 0;
            // scenario_text divides by the same count to find the site again.
            sites.records[i * sites.periods + p] = record;
        }
    }
    return true;
}

int run_request(const std::vector<std::string_view>& arguments) {
    Request request;
    std::string error;
    if (!parse_command_line(arguments, request, error)) {
        note(error);
        std::fwrite(usage_text.data(), 1, usage_text.size(), stderr);
        return status_failure;
    }
    // Answered before the rupture check, since a request for help need not carry a rupture.
    if (request.help) {
        std::fwrite(usage_text.data(), 1, usage_text.size(), stdout);
        return 0;
    }
    if (const RuptureProblem problem = rupture_problem(request.rupture); problem != RuptureProblem::none) {
        note("--rupture: " + std::string(rupture_problem_text(problem)));
        return status_failure;
    }
    SiteRecords sites;
    if (!load_sites(request, sites, error) || !make_records(request, sites, error)) {
        note(error);
        return status_failure;
    }
    const std::string text = scenario_text(sites, request.geographic);
    // Checked before any output is written, so a mismatch writes nothing.
    if (!reads_back(text, sites.records)) {
        note("internal error: the program's reader does not read the file back as written");
        return status_failure;
    }
    error = request.output_path.empty() ? report::write_standard_output(text)
                                        : report::write_file_whole(request.output_path, text);
    if (!error.empty()) {
        note(error);
        return status_failure;
    }
    return 0;
}

}  // namespace

int run_sites(const std::vector<std::string_view>& arguments) {
    // A grid too large for memory, or threads that cannot start, end the run
    // with a word, not an abort.
    try {
        return run_request(arguments);
    } catch (const std::bad_alloc&) {
        note("not enough memory for the records of so many sites and periods");
    } catch (const std::length_error&) {
        // A vector's resize throws this rather than bad_alloc when the count exceeds its max_size.
        note("not enough memory for the records of so many sites and periods");
    } catch (const std::system_error& e) {
        note(std::string("cannot start the threads: ") + e.what());
    }
    return status_failure;
}

}  // namespace orvika::sites
