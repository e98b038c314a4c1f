#pragma once
// A map's answer to the page, for both modules' map glue: every site's
// distances, PSA, PSA_Ref, Total_Sigma and status as typed arrays, the
// first refused site's message, and the quantile or exceedance map where
// the scenario object asks for one (its `quantile`, a probability, or its
// `level`, g). `record_of(i)` is site i's record, for its message.

#include <emscripten/val.h>

#include <cstddef>
#include <string>
#include <vector>

#include <orvika/motion_map.hpp>
#include <orvika/scenario.hpp>

#include "web/js_values.hpp"

namespace orvika::web {

template <class RecordOf>
void put_map_answer(emscripten::val& out, const emscripten::val& scenario, const std::vector<float>& R_Rup,
                    const std::vector<float>& R_JB, const std::vector<float>& R_x,
                    const std::vector<ScenarioOutcome>& outcomes, RecordOf record_of) {
    const std::size_t n = outcomes.size();
    std::vector<float> PSA(n), PSA_Ref(n), Total_Sigma(n);
    std::vector<unsigned char> status(n);
    std::string message;
    for (std::size_t i = 0; i < n; ++i) {
        const ScenarioOutcome& o = outcomes[i];
        PSA[i] = o.results.PSA;
        PSA_Ref[i] = o.results.PSA_Ref;
        Total_Sigma[i] = o.results.Total_Sigma;
        status[i] = static_cast<unsigned char>(o.status);
        if (o.status != ScenarioStatus::ok && message.empty()) message = scenario_message(record_of(i), o);
    }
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
}

inline MapScenario map_scenario_of(const emscripten::val& s) {
    return MapScenario{s["PERIOD"].as<float>(), s["M"].as<float>(),    s["F_RV"].as<float>(),
                       s["F_NM"].as<float>(),   s["F_VS"].as<float>(), s["Z1"].as<float>()};
}

// count values from `from` to `to`, both included: the library's grid axis.
inline std::vector<double> grid_axis_of(double from, double to, int count) {
    std::vector<double> values(count > 0 ? static_cast<std::size_t>(count) : 0);
    grid_axis(from, to, values);
    return values;
}

}  // namespace orvika::web
