// The map view's part of the glue: the rupture's distances and the record
// step over a grid of sites around it, through the library's own
// ground_motion_grid, so that the page's map holds the native map's values.
// Arrays cross as typed arrays, one entry per site, row by row (north), each
// row along east.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstddef>
#include <string>
#include <vector>

#include <orvika/motion_map.hpp>
#include <orvika/rupture.hpp>
#include <orvika/scenario.hpp>

#include "web/js_values.hpp"
#include "web/map_answer.hpp"

namespace orvika::web {
namespace {

using emscripten::val;

std::string rupture_problem_of(const val& r) {
    return std::string(rupture_problem_text(rupture_problem(rupture_of(r))));
}

// rupture {east, north, strike, DIP, Z_TOR, length, width}; scenario
// {PERIOD, M, F_RV, F_NM, F_VS, Z1, V_S30} as floats; grid {eastFrom,
// eastTo, eastCount, northFrom, northTo, northCount}. Gives the axes, the
// distances, PSA, PSA_Ref, Total_Sigma and the status of every site, and the
// site's message where its status is not ok (the first such one); with
// scenario.quantile (a probability) the motion exceeded with probability
// 1 - quantile, with scenario.level (g) the probability of exceeding it.
val ground_motion_map(const val& rupture, const val& scenario, const val& grid) {
    const Rupture r = rupture_of(rupture);
    const MapScenario s = map_scenario_of(scenario);
    const float V_S30 = scenario["V_S30"].as<float>();
    const std::vector<double> east = grid_axis_of(grid["eastFrom"].as<double>(), grid["eastTo"].as<double>(),
                                                  grid["eastCount"].as<int>());
    const std::vector<double> north = grid_axis_of(grid["northFrom"].as<double>(), grid["northTo"].as<double>(),
                                                   grid["northCount"].as<int>());
    const std::size_t n = east.size() * north.size();
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> outcomes(n);
    ground_motion_grid(r, s, east, north, {&V_S30, 1}, {R_Rup, R_JB, R_x, outcomes});
    val out = val::object();
    out.set("east", typed_copy("Float64Array", east));
    out.set("north", typed_copy("Float64Array", north));
    put_map_answer(out, scenario, R_Rup, R_JB, R_x, outcomes,
                   [&](std::size_t i) { return map_record(s, r, V_S30, {R_Rup[i], R_JB[i], R_x[i]}); });
    return out;
}

}  // namespace
}  // namespace orvika::web

EMSCRIPTEN_BINDINGS(orvika_maps) {
    emscripten::function("ruptureProblem", &orvika::web::rupture_problem_of);
    emscripten::function("groundMotionMap", &orvika::web::ground_motion_map);
}
