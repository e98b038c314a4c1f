// The page's view of the program, through embind: the program's number reader
// for what is typed, the batch API over every row of the coefficient table for
// the spectrum, the program's job on one scenario file for a dropped file, and
// the report tool's reader, plot and CSV for the report that job makes.
//
// Strings cross as bytes (EMBIND_STD_STRING_IS_UTF8=0): a JavaScript string
// holds one byte per code unit, so a scenario file's bytes and a report's
// reach the page unchanged.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include <orvika/file_pair.hpp>
#include <orvika/scenario.hpp>
#include "model/coefficient_table.hpp"
#include "report/csv_writer.hpp"
#include "report/report_reader.hpp"
#include "report/svg_plot.hpp"
#include <orvika/memory_port.hpp>
#include "textio/number_conversion.hpp"

namespace orvika::web {
namespace {

using emscripten::val;

// {value} for a number as a scenario file would give it, else {error}.
val read_number(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    val out = val::object();
    if (first == std::string::npos) {
        out.set("error", std::string("no value given"));
        return out;
    }
    const std::string_view token = std::string_view(text).substr(first, last - first + 1);
    float value = 0.0f;
    const NumberResult result = convert_number(token, value);
    switch (result.status) {
        case NumberResult::Status::ok: out.set("value", value); break;
        case NumberResult::Status::invalid_character:
            out.set("error", "invalid decimal character " +
                                 std::string(1, token[result.bad_index]));
            break;
        case NumberResult::Status::out_of_range:
            out.set("error", "value (" + std::string(token) + ") out of range");
            break;
    }
    return out;
}

ScenarioRecord record_from(const val& in) {
    ScenarioRecord r;
    r.M = in["M"].as<float>();
    r.F_RV = in["F_RV"].as<float>();
    r.F_NM = in["F_NM"].as<float>();
    r.Z_TOR = in["Z_TOR"].as<float>();
    r.DIP = in["DIP"].as<float>();
    r.V_S30 = in["V_S30"].as<float>();
    r.F_VS = in["F_VS"].as<float>();
    r.Z1 = in["Z1"].as<float>();
    r.R_Rup = in["R_Rup"].as<float>();
    r.R_JB = in["R_JB"].as<float>();
    r.R_x = in["R_x"].as<float>();
    return r;
}

// The scenario at each of the table's 24 periods, in table order (the codes
// -1 and -2 first): per row PERIOD, ok (the program would write the line),
// message (the program's words where it would not), Z1 used and the six
// results. The band of one standard
// deviation of ln PSA comes with them: PSA divided and multiplied by
// exp(Total_Sigma).
val spectrum(const val& inputs) {
    const ScenarioRecord base = record_from(inputs);
    std::array<ScenarioRecord, coef_rows> records;
    for (std::size_t row = 0; row < records.size(); ++row) {
        records[row] = base;
        records[row].PERIOD = coef[column::period][row];
    }
    std::array<ScenarioOutcome, coef_rows> outcomes;
    evaluate_scenarios(records, outcomes);

    val rows = val::array();
    for (std::size_t row = 0; row < records.size(); ++row) {
        const ScenarioOutcome& o = outcomes[row];
        const WexResults& r = o.results;
        val out = val::object();
        out.set("PERIOD", records[row].PERIOD);
        out.set("ok", o.status == ScenarioStatus::ok);
        out.set("message", scenario_message(records[row], o));
        out.set("Z1", o.Z1);
        out.set("PSA_Ref", r.PSA_Ref);
        out.set("PSA", r.PSA);
        out.set("NL0", r.NL0);
        out.set("Tau", r.Tau);
        out.set("Sigma_N0", r.Sigma_N0);
        out.set("Total_Sigma", r.Total_Sigma);
        const double spread = std::exp(static_cast<double>(r.Total_Sigma));
        out.set("PSA_low", static_cast<double>(r.PSA) / spread);
        out.set("PSA_high", static_cast<double>(r.PSA) * spread);
        rows.call<void>("push", out);
    }
    return rows;
}

// A scenario file's bytes through the driver's job on one file pair: the
// report's bytes, the number of result lines, and where the program would
// stop, as {status: "finished" | "rejected" | "run_time_error", message,
// exit_status}.
val report_for_scenario_file(const std::string& scenario_file) {
    MemoryPort scenarios(scenario_file, 2);
    MemoryPort report(std::string(), 9);
    const FilePairOutcome outcome = run_file_pair(scenarios, report);
    val out = val::object();
    out.set("report", report.output);
    out.set("result_lines", static_cast<double>(outcome.result_lines));
    out.set("status", std::string(status_name(outcome.status)));
    out.set("message", outcome.message);
    out.set("exit_status", outcome.exit_status);
    return out;
}

// orvika-report plot and csv on a report's text: {svg, notes, csv}, or
// {error} naming the line the report tool would refuse.
val report_views(const std::string& report_text, const std::string& title, bool sigma) {
    val out = val::object();
    try {
        const report::Report parsed = report::read_report(report_text);
        report::PlotText plot = report::render_plot(parsed, report::PlotOptions{title, sigma});
        val notes = val::array();
        for (const std::string& note : plot.notes) notes.call<void>("push", note);
        out.set("svg", plot.svg);
        out.set("notes", notes);
        out.set("csv", report::write_csv(parsed).text);
    } catch (const report::ReportError& e) {
        out.set("error", std::string(e.what()));
    }
    return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(orvika) {
    emscripten::function("readNumber", &read_number);
    emscripten::function("spectrum", &spectrum);
    emscripten::function("reportForScenarioFile", &report_for_scenario_file);
    emscripten::function("reportViews", &report_views);
}

}  // namespace orvika::web
