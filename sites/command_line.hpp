#pragma once
// The command line of orvika-sites (usage_text below). Numbers that become a
// scenario's values (PERIOD, M, the flags, V_S30, Z1, DIP, Z_TOR) are read
// as the program reads a scenario file's values, so `--M 7.1` is the float
// the program would make of 7.1; coordinates, strike, length and width are
// doubles.

#include <string>
#include <string_view>
#include <vector>

#include <orvika/motion_map.hpp>
#include <orvika/rupture.hpp>

namespace orvika::sites {

inline constexpr std::string_view usage_text =
    "usage: orvika-sites --rupture EAST,NORTH,STRIKE,DIP,Z_TOR,LENGTH,WIDTH [--geographic]\n"
    "                    (--east FROM:TO:COUNT --north FROM:TO:COUNT | --sites FILE)\n"
    "                    --periods LIST --M M --F_RV F --F_NM F --V_S30 V --F_VS F [--Z1 Z1]\n"
    "                    [-o FILE]\n"
    "       orvika-sites --help\n"
    "\n"
    "Writes a scenario file for orvika: one record per site and period, the\n"
    "distances R_Rup, R_JB and R_x from the rupture, each site's periods together.\n"
    "\n"
    "  --rupture     the first end of the top edge (km), the strike (degrees\n"
    "                clockwise from north, the hanging wall on its right), DIP\n"
    "                (degrees), Z_TOR (km), length along the strike and width down\n"
    "                the dip (km)\n"
    "  --geographic  the rupture's first end and the sites are longitude and\n"
    "                latitude (degrees), through the local plane of that end\n"
    "  --east, --north  a grid: COUNT values from FROM to TO, both included,\n"
    "                rows along north, each row along east\n"
    "  --sites FILE  one site per line: east and north (or longitude and latitude),\n"
    "                and the site's V_S30 in place of --V_S30 if a third number\n"
    "                follows; blank- or comma-separated; # starts a comment.\n"
    "                Or a header line naming the columns: east,north (lon,lat\n"
    "                with --geographic) and any of V_S30, F_VS, Z1, each site's\n"
    "                in place of the option\n"
    "  --periods     comma-separated periods of the model (s; -1 and -2 the code\n"
    "                rows), or 'all' for its 22 spectral periods\n"
    "  --Z1          depth to 1.0 km/s (m); default -999, the model's default\n"
    "  -o FILE       write to FILE instead of standard output\n";

struct Axis {
    double from = 0.0, to = 0.0;
    long count = 0;
};

struct Request {
    bool help = false;
    Rupture rupture;
    bool geographic = false;
    bool grid = false;
    Axis east, north;
    std::string sites_path;
    std::vector<float> periods;
    MapScenario scenario;  // PERIOD set per period
    float V_S30 = 0.0f;
    bool V_S30_given = false;  // a sites file may give each site's instead
    bool F_VS_given = false;   // so may it F_VS
    bool Z1_given = false;     // and Z1
    std::string output_path;  // empty: standard output
};

// False with `error` set on a usage error. `arguments` excludes the program name.
bool parse_command_line(const std::vector<std::string_view>& arguments, Request& request,
                        std::string& error);

// COUNT values from FROM to TO as numpy.linspace gives them: FROM + i x step,
// the last TO itself.
std::vector<double> axis_values(const Axis& axis);

}  // namespace orvika::sites
