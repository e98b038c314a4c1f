// The native map for what the page's map view shows: the library's
// ground_motion_grid on the same rupture, scenario and grid. Arguments, read
// with the program's number conversion as the page reads its fields: east
// north strike DIP Z_TOR length width, then PERIOD M F_RV F_NM F_VS Z1 V_S30,
// then from to count for the east axis and for the north axis. One line per
// site, row by row (north): R_Rup, R_JB, R_x, PSA_Ref, PSA, Total_Sigma
// (each %.9g, which names a float exactly) and the status, tab-separated.

#include <cstdio>
#include <span>
#include <vector>

#include <orvika/motion_map.hpp>
#include <orvika/number_text.hpp>

namespace {

float number(const char* text) {
    float v = 0.0f;
    orvika::convert_number(text, v);
    return v;
}

std::vector<double> axis(double from, double to, int count) {
    std::vector<double> values(count > 0 ? static_cast<std::size_t>(count) : 0);
    orvika::grid_axis(from, to, values);
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvika;
    const std::span<char*> a(argv, static_cast<std::size_t>(argc));
    if (a.size() != 21) {
        std::fprintf(stderr, "usage: print_map EAST NORTH STRIKE DIP Z_TOR LENGTH WIDTH PERIOD M F_RV F_NM F_VS Z1 "
                             "V_S30 EAST_FROM EAST_TO EAST_COUNT NORTH_FROM NORTH_TO NORTH_COUNT\n");
        return 2;
    }
    const Rupture rupture{number(a[1]), number(a[2]), number(a[3]), number(a[4]),
                          number(a[5]), number(a[6]), number(a[7])};
    const MapScenario scenario{number(a[8]), number(a[9]), number(a[10]), number(a[11]), number(a[12]), number(a[13])};
    const float V_S30 = number(a[14]);
    const std::vector<double> east = axis(number(a[15]), number(a[16]), static_cast<int>(number(a[17])));
    const std::vector<double> north = axis(number(a[18]), number(a[19]), static_cast<int>(number(a[20])));
    const std::size_t n = east.size() * north.size();
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> out(n);
    ground_motion_grid(rupture, scenario, east, north, {&V_S30, 1}, {R_Rup, R_JB, R_x, out});
    for (std::size_t i = 0; i < n; ++i) {
        const ModelResults& r = out[i].results;
        std::printf("%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%d\n", static_cast<double>(R_Rup[i]),
                    static_cast<double>(R_JB[i]), static_cast<double>(R_x[i]), static_cast<double>(r.PSA_Ref),
                    static_cast<double>(r.PSA), static_cast<double>(r.Total_Sigma), static_cast<int>(out[i].status));
    }
}
