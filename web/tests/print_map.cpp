// The native map for what the page's map view shows: the library's
// ground_motion_grid on the same rupture, scenario and grid. Arguments, read
// as the page reads its fields: east north strike DIP Z_TOR length width
// (the geometry as the doubles nearest the decimals, read_decimal, as
// orvika-sites and the Python package read a rupture; DIP and Z_TOR with the
// program's number conversion, as the scenario's floats), then PERIOD M F_RV
// F_NM F_VS Z1 V_S30 (floats), then from to count for the east axis and for
// the north axis (the ends doubles). One line per
// site, row by row (north): R_Rup, R_JB, R_x, PSA_Ref, PSA, Total_Sigma
// (each %.9g, which names a float exactly) and the status, tab-separated.
//
// Two more forms, the same lines:
//   print_map --geographic LON LAT strike ... V_S30 LON_FROM LON_TO COUNT
//     LAT_FROM LAT_TO COUNT: the grid of lon x lat (the axes' ends as exact
//     decimal doubles), each site projected by local_east_north around
//     (LON, LAT), the rupture's first end there;
//   print_map --sites FILE east north strike ... V_S30 [LON LAT]: a sites
//     file's sites (lon and lat ones around LON, LAT), each on its own through
//     ground_motion_sites with its V_S30, F_VS and Z1 (the scenario's where
//     the file has none).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <orvika/decimal_number.hpp>
#include <orvika/motion_map.hpp>
#include <orvika/number_text.hpp>
#include <orvika/rupture.hpp>
#include <orvika/sites.hpp>

namespace {

using namespace orvika;

float number(const char* text) {
    float v = 0.0f;
    convert_number(text, v);
    return v;
}

double decimal(const char* text) {
    double v = 0.0;
    if (read_decimal(text, v) != DecimalRead::ok) {
        std::fprintf(stderr, "print_map: '%s' is not a decimal number\n", text);
        std::exit(2);
    }
    return v;
}

std::vector<double> axis(double from, double to, int count) {
    std::vector<double> values(count > 0 ? static_cast<std::size_t>(count) : 0);
    grid_axis(from, to, values);
    return values;
}

void print(const std::vector<float>& R_Rup, const std::vector<float>& R_JB, const std::vector<float>& R_x,
           const std::vector<ScenarioOutcome>& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const ModelResults& r = out[i].results;
        std::printf("%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%d\n", static_cast<double>(R_Rup[i]),
                    static_cast<double>(R_JB[i]), static_cast<double>(R_x[i]), static_cast<double>(r.PSA_Ref),
                    static_cast<double>(r.PSA), static_cast<double>(r.Total_Sigma), static_cast<int>(out[i].status));
    }
}

Rupture rupture_of(std::span<char*> a) {
    return Rupture{decimal(a[0]), decimal(a[1]), decimal(a[2]), number(a[3]), number(a[4]), decimal(a[5]), decimal(a[6])};
}

MapScenario scenario_of(std::span<char*> a) {
    return MapScenario{number(a[0]), number(a[1]), number(a[2]), number(a[3]), number(a[4]), number(a[5])};
}

int sites_map(std::span<char*> a) {
    std::ifstream file(a[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const bool geographic = a.size() == 17;
    Rupture rupture = rupture_of(a.subspan(1));
    const MapScenario scenario = scenario_of(a.subspan(8));
    SitesRead read = read_sites(text, geographic ? SitePositions::lon_lat : SitePositions::east_north);
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", read.error.c_str());
        return 1;
    }
    const Sites& sites = read.sites;
    const std::size_t n = sites.size();
    std::vector<double> east(n), north(n);
    site_plane_positions(sites, geographic ? decimal(a[15]) : rupture.east, geographic ? decimal(a[16]) : rupture.north,
                         east, north);
    if (geographic) rupture.east = rupture.north = 0.0;
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        MapScenario own = scenario;
        own.F_VS = site_value(sites.F_VS, i, scenario.F_VS);
        own.Z1 = site_value(sites.Z1, i, scenario.Z1);
        const float V_S30 = site_value(sites.V_S30, i, number(a[14]));
        ground_motion_sites(rupture, own, std::span(east).subspan(i, 1), std::span(north).subspan(i, 1), {&V_S30, 1},
                            {std::span(R_Rup).subspan(i, 1), std::span(R_JB).subspan(i, 1),
                             std::span(R_x).subspan(i, 1), std::span(out).subspan(i, 1)});
    }
    print(R_Rup, R_JB, R_x, out);
    return 0;
}

int geographic_map(std::span<char*> a) {
    const double lon0 = decimal(a[0]), lat0 = decimal(a[1]);
    Rupture rupture = rupture_of(a);
    rupture.east = rupture.north = 0.0;
    const MapScenario scenario = scenario_of(a.subspan(7));
    const float V_S30 = number(a[13]);
    const std::vector<double> lon = axis(std::strtod(a[14], nullptr), std::strtod(a[15], nullptr), std::atoi(a[16]));
    const std::vector<double> lat = axis(std::strtod(a[17], nullptr), std::strtod(a[18], nullptr), std::atoi(a[19]));
    std::vector<double> east, north;
    for (double y : lat) {
        for (double x : lon) {
            const EastNorth p = local_east_north(lon0, lat0, x, y);
            east.push_back(p.east);
            north.push_back(p.north);
        }
    }
    const std::size_t n = east.size();
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> out(n);
    ground_motion_sites(rupture, scenario, east, north, {&V_S30, 1}, {R_Rup, R_JB, R_x, out});
    print(R_Rup, R_JB, R_x, out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char*> a(argv, static_cast<std::size_t>(argc));
    if (a.size() >= 2 && std::string(a[1]) == "--sites" && (a.size() == 17 || a.size() == 19)) {
        return sites_map(a.subspan(2));
    }
    if (a.size() == 22 && std::string(a[1]) == "--geographic") return geographic_map(a.subspan(2));
    if (a.size() != 21) {
        std::fprintf(stderr, "usage: print_map EAST NORTH STRIKE DIP Z_TOR LENGTH WIDTH PERIOD M F_RV F_NM F_VS Z1 "
                             "V_S30 EAST_FROM EAST_TO EAST_COUNT NORTH_FROM NORTH_TO NORTH_COUNT\n"
                             "       print_map --geographic LON LAT STRIKE ... V_S30 LON_FROM LON_TO COUNT LAT_FROM "
                             "LAT_TO COUNT\n"
                             "       print_map --sites FILE EAST NORTH STRIKE ... V_S30 [LON LAT]\n");
        return 2;
    }
    const Rupture rupture = rupture_of(a.subspan(1));
    const MapScenario scenario = scenario_of(a.subspan(8));
    const float V_S30 = number(a[14]);
    const std::vector<double> east = axis(decimal(a[15]), decimal(a[16]), static_cast<int>(number(a[17])));
    const std::vector<double> north = axis(decimal(a[18]), decimal(a[19]), static_cast<int>(number(a[20])));
    const std::size_t n = east.size() * north.size();
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> out(n);
    ground_motion_grid(rupture, scenario, east, north, {&V_S30, 1}, {R_Rup, R_JB, R_x, out});
    print(R_Rup, R_JB, R_x, out);
}
