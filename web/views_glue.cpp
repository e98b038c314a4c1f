// The second WebAssembly module's glue (embind): the Hazard view, the
// Fields view and the Spectrum view's conditional spectrum, loaded only
// when one of them is first asked for, so the first view's transfer stays
// small. Requests are the page's plain objects (view_runs.hpp names their
// fields); arrays come back as typed arrays, floats as Float32Array.
//   hazard(request)            -> {error, ruptures, M, rates, rate, poe, uhs, deaggregation}
//   groundMotionField(request) -> {error, east, north, eta, epsilon, PSA, median, Total_Sigma, status}
//   conditionalSpectrum(record, PERIOD, T_star, epsilon) -> {error, rho, mean_ln_PSA, sd_ln_PSA, status}

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <string>
#include <vector>

#include "web/view_runs.hpp"

#include "web/js_values.hpp"

namespace orvika::web {
namespace {

using emscripten::val;

// A field that is absent or null gives an empty vector, so an optional list can be left out of the
// request.
template <class T>
std::vector<T> numbers(const val& v) {
    return v.isUndefined() || v.isNull() ? std::vector<T>{} : emscripten::convertJSArrayToNumberVector<T>(v);
}

// Only undefined and null take the fallback, so a 0, a false or an empty string from the page is
// kept. T follows the fallback's type, which therefore also decides how the JavaScript value is
// converted.
template <class T>
T get(const val& object, const char* name, T fallback) {
    const val v = object[name];
    return v.isUndefined() || v.isNull() ? fallback : v.as<T>();
}

// Starts from MagnitudeAsk's defaults and overrides only what the page sent, so the fields of the
// distributions not chosen may be left out.
MagnitudeAsk magnitudes_of(const val& m) {
    MagnitudeAsk a;
    a.kind = get<std::string>(m, "kind", a.kind);
    a.M = get(m, "M", a.M);
    a.m_min = get(m, "m_min", a.m_min);
    a.m_max = get(m, "m_max", a.m_max);
    a.b = get(m, "b", a.b);
    a.bin_width = get(m, "bin_width", a.bin_width);
    a.mean = get(m, "mean", a.mean);
    a.sigma = get(m, "sigma", a.sigma);
    a.table_M = numbers<double>(m["table_M"]);
    a.table_rate = numbers<double>(m["table_rate"]);
    a.rate = get(m, "rate", a.rate);
    a.slip_rate = get(m, "slip_rate", a.slip_rate);
    a.rigidity = get(m, "rigidity", a.rigidity);
    return a;
}

// Copies the request into a HazardAsk, runs it, and lays the result out for the page. Fields read
// directly with as<> must be present, while those read through get or numbers may be missing.
// After a failure the same keys are still set, holding whatever run_hazard had filled, so the page
// has to test error first.
val hazard(const val& q) {
    HazardAsk ask;
    ask.fault = rupture_of(q["fault"]);
    ask.F_RV = q["F_RV"].as<float>();
    ask.F_NM = q["F_NM"].as<float>();
    ask.magnitudes = magnitudes_of(q["magnitudes"]);
    ask.aspect_ratio = get(q, "aspect_ratio", ask.aspect_ratio);
    ask.spacing = get(q, "spacing", ask.spacing);
    const val site = q["site"];
    ask.east = site["east"].as<double>();
    ask.north = site["north"].as<double>();
    ask.V_S30 = site["V_S30"].as<float>();
    ask.F_VS = site["F_VS"].as<float>();
    ask.Z1 = site["Z1"].as<float>();
    ask.periods = numbers<float>(q["periods"]);
    ask.levels = numbers<double>(q["levels"]);
    // Without this field the limit stays at the library's no_truncation.
    ask.truncation = get(q, "truncation", ask.truncation);
    ask.return_periods = numbers<double>(q["return_periods"]);
    const val d = q["deaggregation"];
    // The two periods are required here, while a missing list of edges goes on as an empty one.
    ask.deaggregation_period = d["period"].as<float>();
    ask.deaggregation_return_period = d["return_period"].as<double>();
    ask.magnitude_edges = numbers<double>(d["magnitude"]);
    ask.distance_edges = numbers<double>(d["distance"]);
    ask.epsilon_edges = numbers<double>(d["epsilon"]);

    const HazardRun run = run_hazard(ask);
    val out = val::object();
    out.set("error", run.error);
    // The magnitude and rate pairs are split into two arrays with matching indices, since a typed
    // array holds plain numbers and not records.
    std::vector<double> M, rates;
    for (const MagnitudeRate& m : run.magnitudes) {
        M.push_back(m.M);
        rates.push_back(m.rate);
    }
    out.set("M", typed_copy("Float64Array", M));
    out.set("rates", typed_copy("Float64Array", rates));
    // Sent as a double so that it arrives as an ordinary JavaScript number whatever the width of
    // size_t.
    out.set("ruptures", static_cast<double>(run.ruptures));
    out.set("rate", typed_copy("Float64Array", run.rate));
    // The investigation time is not part of HazardAsk: it shapes poe alone and leaves the annual
    // rates and the UHS as they are. 50 years is used when the page names none.
    const double years = get(q, "investigation_time", 50.0);
    std::vector<double> poe;
    // One probability for each rate in the same order, so poe shares the [period][level] index of
    // rate.
    for (const double rate : run.rate) poe.push_back(probability_of_exceedance(rate, years));
    out.set("poe", typed_copy("Float64Array", poe));
    out.set("uhs", typed_copy("Float64Array", run.uhs));
    const Deaggregation& g = run.deaggregation;
    val deaggregation = val::object();
    deaggregation.set("level", run.deaggregation_level);
    // The bins' rates go out as one flat array, which cannot tell its own dimensions, so the
    // counts travel beside it in the order magnitude, distance, epsilon.
    deaggregation.set("shape", val::array(std::vector<double>{static_cast<double>(g.magnitude_bins),
                                                              static_cast<double>(g.distance_bins),
                                                              static_cast<double>(g.epsilon_bins)}));
    deaggregation.set("rate", typed_copy("Float64Array", g.rate));
    deaggregation.set("total", g.total_rate);
    deaggregation.set("mean_M", g.mean_M);
    deaggregation.set("mean_R", g.mean_R);
    deaggregation.set("mean_epsilon", g.mean_epsilon);
    deaggregation.set("modal", val::array(std::vector<double>{static_cast<double>(g.modal_M),
                                                              static_cast<double>(g.modal_R),
                                                              static_cast<double>(g.modal_epsilon)}));
    out.set("deaggregation", deaggregation);
    return out;
}

// Next draws on the grid's factorisation already made: one kept for the
// worker's life, remade when the grid, the period or the clustering change.
FieldMaker& field_maker() {
    // Made at the first call and handed out by reference. A copy would carry its own key_ and
    // factor_, so whatever it factorised would be lost to the next draw.
    static FieldMaker maker;
    return maker;
}

// Turns the page's request into one draw on the shared maker. An earlier request can save this one
// the factorisation but supplies none of its inputs. On an error the arrays are empty, as draw
// fills them only after both of its steps succeed.
val ground_motion_field(const val& q) {
    FieldAsk ask;
    ask.rupture = rupture_of(q["rupture"]);
    const val s = q["scenario"];
    // Filled by position, and all six are floats, so a change in MapScenario's order would swap
    // values without a compile error. V_S30 is read apart because the request holds it outside the
    // scenario.
    ask.scenario = MapScenario{s["PERIOD"].as<float>(), s["M"].as<float>(),    s["F_RV"].as<float>(),
                               s["F_NM"].as<float>(),   s["F_VS"].as<float>(), s["Z1"].as<float>()};
    ask.V_S30 = s["V_S30"].as<float>();
    const val g = q["grid"];
    // East comes first and then north, each as from, to, count, which is FieldGrid's own order.
    ask.grid = FieldGrid{g["eastFrom"].as<double>(), g["eastTo"].as<double>(), g["eastCount"].as<int>(),
                         g["northFrom"].as<double>(), g["northTo"].as<double>(), g["northCount"].as<int>()};
    ask.vs30_clustered = get(q, "vs30_clustered", false);
    // Seeds and realizations cross as decimal text: a JavaScript number holds
    // only 53 bits.
    ask.seed = std::stoull(q["seed"].as<std::string>());
    // std::stoull throws on text that does not begin with a number or does not fit its type, so
    // the page must send both values as decimal digits.
    ask.realization = std::stoull(q["realization"].as<std::string>());
    ask.truncation = get(q, "truncation", 0.0);
    const FieldRun run = field_maker().draw(ask);
    val out = val::object();
    out.set("error", run.error);
    out.set("east", typed_copy("Float64Array", run.east));
    out.set("north", typed_copy("Float64Array", run.north));
    out.set("eta", run.eta);
    out.set("epsilon", typed_copy("Float32Array", run.epsilon));
    out.set("PSA", typed_copy("Float32Array", run.PSA));
    out.set("median", typed_copy("Float32Array", run.median));
    out.set("Total_Sigma", typed_copy("Float32Array", run.Total_Sigma));
    // One byte for each outcome, at the same index as median and Total_Sigma.
    out.set("status", typed_copy("Uint8Array", run.status));
    return out;
}

// record: the 12 values in file order (its PERIOD unused).
val conditional(const val& record, const val& PERIOD, float T_star, double epsilon) {
    // A record that is null or undefined becomes an empty vector here and is then refused by the
    // length check.
    const std::vector<float> r = numbers<float>(record);
    const std::vector<float> periods = numbers<float>(PERIOD);
    val out = val::object();
    // This check must precede the braces below, which read r[0] to r[11] without looking at the
    // size. On this path error is the only key set, so the page finds the arrays undefined and not
    // empty.
    if (r.size() != record_field_count) {
        out.set("error", std::string("a scenario is 12 values"));
        return out;
    }
    // Filled by position, so the page's order of values must be that of ScenarioRecord's fields.
    const ScenarioRecord s{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11]};
    const auto cs = conditional_spectrum(s, periods, T_star, epsilon);
    // From here on all five keys are set, whether or not the calculation failed, so error decides
    // whether the arrays mean anything.
    out.set("error", cs.error.message);
    out.set("rho", typed_copy("Float64Array", cs.value.rho));
    out.set("mean_ln_PSA", typed_copy("Float64Array", cs.value.mean_ln_PSA));
    out.set("sd_ln_PSA", typed_copy("Float64Array", cs.value.sd_ln_PSA));
    std::vector<unsigned char> status;
    for (const ScenarioOutcome& o : cs.value.outcomes) status.push_back(static_cast<unsigned char>(o.status));
    out.set("status", typed_copy("Uint8Array", status));
    return out;
}

}  // namespace
}  // namespace orvika::web

// The quoted names are the ones JavaScript calls on the module, so changing one breaks the page,
// while the C++ functions behind them can be renamed freely. They sit in an unnamed namespace, so
// this block has to stay in the same source file.
EMSCRIPTEN_BINDINGS(orvika_views) {
    emscripten::function("hazard", &orvika::web::hazard);
    emscripten::function("groundMotionField", &orvika::web::ground_motion_field);
    emscripten::function("conditionalSpectrum", &orvika::web::conditional);
}
