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

namespace orvika::web {
namespace {

using emscripten::val;

// count values from `from` to `to`, both included: the library's grid axis.
std::vector<double> axis(double from, double to, int count) {
    std::vector<double> values(count > 0 ? static_cast<std::size_t>(count) : 0);
    orvika::grid_axis(from, to, values);
    return values;
}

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
    const MapScenario s{scenario["PERIOD"].as<float>(), scenario["M"].as<float>(), scenario["F_RV"].as<float>(),
                        scenario["F_NM"].as<float>(),   scenario["F_VS"].as<float>(), scenario["Z1"].as<float>()};
    const float V_S30 = scenario["V_S30"].as<float>();
    const std::vector<double> east = axis(grid["eastFrom"].as<double>(), grid["eastTo"].as<double>(),
                                          grid["eastCount"].as<int>());
    const std::vector<double> north = axis(grid["northFrom"].as<double>(), grid["northTo"].as<double>(),
                                           grid["northCount"].as<int>());
    const std::size_t n = east.size() * north.size();
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<ScenarioOutcome> outcomes(n);
    ground_motion_grid(r, s, east, north, {&V_S30, 1}, {R_Rup, R_JB, R_x, outcomes});
    std::vector<float> PSA(n), PSA_Ref(n), Total_Sigma(n);
    std::vector<unsigned char> status(n);
    std::string message;
    for (std::size_t i = 0; i < n; ++i) {
        const ScenarioOutcome& o = outcomes[i];
        PSA[i] = o.results.PSA;
        PSA_Ref[i] = o.results.PSA_Ref;
        Total_Sigma[i] = o.results.Total_Sigma;
        status[i] = static_cast<unsigned char>(o.status);
        if (o.status != ScenarioStatus::ok && message.empty()) {
            message = scenario_message(map_record(s, r, V_S30, {R_Rup[i], R_JB[i], R_x[i]}), o);
        }
    }
    val out = val::object();
    out.set("east", typed_copy("Float64Array", east));
    out.set("north", typed_copy("Float64Array", north));
    out.set("R_Rup", typed_copy("Float32Array", R_Rup));
    out.set("R_JB", typed_copy("Float32Array", R_JB));
    out.set("R_x", typed_copy("Float32Array", R_x));
    out.set("PSA", typed_copy("Float32Array", PSA));
    out.set("PSA_Ref", typed_copy("Float32Array", PSA_Ref));
    out.set("Total_Sigma", typed_copy("Float32Array", Total_Sigma));
    out.set("status", typed_copy("Uint8Array", status));
    out.set("message", message);
    if (scenario.hasOwnProperty("quantile")) {
        std::vector<float> q(n);
        quantile_map(outcomes, scenario["quantile"].as<double>(), q);
        out.set("quantile", typed_copy("Float32Array", q));
    }
    if (scenario.hasOwnProperty("level")) {
        std::vector<float> e(n);
        exceedance_map(outcomes, scenario["level"].as<float>(), e);
        out.set("exceedance", typed_copy("Float32Array", e));
    }
    return out;
}

}  // namespace
}  // namespace orvika::web

EMSCRIPTEN_BINDINGS(orvika_maps) {
    emscripten::function("ruptureProblem", &orvika::web::rupture_problem_of);
    emscripten::function("groundMotionMap", &orvika::web::ground_motion_map);
}
