// The page's view of the program, through embind: the program's number reader
// for what is typed, the decimal-double reader for the rupture's geometry,
// the record step over any number of scenarios for the plots, the spread
// around the median, the report tool's log axis, the
// program's job on one scenario file for a dropped file, and the report
// tool's reader, plot and CSV for the report that job makes.
//
// Strings cross as bytes (EMBIND_STD_STRING_IS_UTF8=0): a JavaScript string
// holds one byte per code unit, so a scenario file's bytes and a report's
// reach the page unchanged. Scenarios cross as Float32Arrays, 12 values a
// record in file order, so that what the page hands over is the floats
// themselves.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <orvika/coefficient_table.hpp>
#include <orvika/decimal_number.hpp>
#include <orvika/file_pair.hpp>
#include <orvika/memory_port.hpp>
#include <orvika/motion_stats.hpp>
#include <orvika/number_text.hpp>
#include <orvika/period.hpp>
#include <orvika/scenario.hpp>
#include <orvika/unit.hpp>
#include "report/csv_writer.hpp"
#include "report/log_axis.hpp"
#include "report/report_reader.hpp"
#include "report/scenario_groups.hpp"
#include "report/svg_plot.hpp"

namespace orvika::web {
namespace {

using emscripten::val;

// A field holds one value; in a scenario file these end one.
constexpr std::string_view value_separators = " \t,/";

// A field's text without the blanks around it, or {error} in `out` where
// it holds no value or more than one.
std::optional<std::string_view> one_token(const std::string& text, val& out) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) {
        out.set("error", std::string("no value given"));
        return std::nullopt;
    }
    const std::string_view token = std::string_view(text).substr(first, last - first + 1);
    const std::size_t separator = token.find_first_of(value_separators);
    if (separator != std::string_view::npos) {
        const char c = token[separator];
        const std::string name = c == ' ' ? "a blank" : c == '\t' ? "a tab" : c == ',' ? "a comma" : "a slash";
        out.set("error", "one value only: " + name + " ends a value in a scenario file, so \"" +
                             std::string(token) + "\" is not one number");
        return std::nullopt;
    }
    return token;
}

// {value} for a field's text as the program's reader converts one value,
// else {error} in the reader's words.
val read_number(const std::string& text) {
    val out = val::object();
    const std::optional<std::string_view> read = one_token(text, out);
    if (!read) return out;
    const std::string_view token = *read;
    float value = 0.0f;
    const NumberResult result = convert_number(token, value);
    switch (result.status) {
        case NumberResult::Status::ok: out.set("value", value); break;
        case NumberResult::Status::invalid_character:
            out.set("error", "invalid decimal character " + std::string(1, token[result.bad_index]));
            break;
        case NumberResult::Status::out_of_range:
            out.set("error", "value (" + std::string(token) + ") out of range");
            break;
    }
    return out;
}

// {value} for a rupture's geometry field (east, north, strike, length,
// width, a map's reach and place) as the double nearest its decimal, as
// orvika-sites and the Python package read it, else {error}.
val read_decimal_of(const std::string& text) {
    val out = val::object();
    const std::optional<std::string_view> token = one_token(text, out);
    if (!token) return out;
    double value = 0.0;
    switch (read_decimal(*token, value)) {
        case DecimalRead::ok: out.set("value", value); break;
        case DecimalRead::not_a_number: {
            const std::size_t bad = token->find_first_not_of("0123456789.eE+-");
            out.set("error", bad != std::string_view::npos
                                 ? "invalid decimal character " + std::string(1, (*token)[bad])
                                 : "\"" + std::string(*token) + "\" is not a decimal number");
            break;
        }
        case DecimalRead::out_of_range:
            out.set("error", "value (" + std::string(*token) + ") out of range");
            break;
    }
    return out;
}

constexpr std::size_t record_width = record_field_count;
// Per scenario: status, Z1 used, the six results, the band's edges.
constexpr std::size_t outcome_width = 10;

std::vector<ScenarioRecord> records_from(const val& values) {
    const std::vector<float> flat = emscripten::convertJSArrayToNumberVector<float>(values);
    std::vector<ScenarioRecord> records(flat.size() / record_width);
    for (std::size_t i = 0; i < records.size(); ++i) {
        for (std::size_t f = 0; f < record_width; ++f) {
            records[i].*record_fields[f].member = flat[i * record_width + f];
        }
    }
    return records;
}

// The probabilities of one standard deviation below and above the median.
double below_one_sigma() { return standard_normal_upper_tail(1.0); }

// Every scenario through the record step: a Float32Array of outcome_width
// values each, the status as its ScenarioStatus number. The band is the
// motion exceeded with the probabilities of one standard deviation either
// side of the median.
val evaluate(const val& values) {
    const std::vector<ScenarioRecord> records = records_from(values);
    std::vector<ScenarioOutcome> outcomes(records.size());
    evaluate_scenarios(records, outcomes);
    const double p_low = below_one_sigma();
    std::vector<float> out(records.size() * outcome_width);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ScenarioOutcome& o = outcomes[i];
        const ModelResults& r = o.results;
        float* row = &out[i * outcome_width];
        row[0] = static_cast<float>(o.status);
        row[1] = o.Z1;
        row[2] = r.PSA_Ref;
        row[3] = r.PSA;
        row[4] = r.NL0;
        row[5] = r.Tau;
        row[6] = r.Sigma_N0;
        row[7] = r.Total_Sigma;
        row[8] = motion_quantile(r.PSA, r.Total_Sigma, p_low);
        row[9] = motion_quantile(r.PSA, r.Total_Sigma, 1.0 - p_low);
    }
    return val(emscripten::typed_memory_view(out.size(), out.data())).call<val>("slice");
}

// The program's words for the first scenario's outcome; empty when it is ok.
std::string message(const val& values) {
    const std::vector<ScenarioRecord> records = records_from(values);
    if (records.empty()) return {};
    return scenario_message(records[0], evaluate_scenario(records[0]));
}

val table_periods() {
    return val(emscripten::typed_memory_view(orvika::table_periods().size(), orvika::table_periods().data())).call<val>("slice");
}

// The period's row of the coefficient table (1 to 24), 0 where the float32
// of PERIOD is none of its periods: the core's look-up.
int period_row(double PERIOD) { return find_period(static_cast<float>(PERIOD)); }

// The statuses' names, each at its number: the batch API's table.
val status_names() {
    val names = val::array();
    for (const ScenarioStatusText& s : scenario_statuses) names.call<void>("push", std::string(s.name));
    return names;
}

val decade_range_of(double min, double max) {
    const report::DecadeRange range = report::decade_range(min, max);
    val out = val::object();
    out.set("low", range.low);
    out.set("high", range.high);
    return out;
}

std::string axis_decade_label_of(int k, int low, int high) {
    return report::axis_decade_label(k, report::DecadeRange{low, high});
}

// Reports the scenario file's bytes read so far to a callback, every
// `step` bytes, while the job runs (a worker posts it on at once).
struct ProgressPort : MemoryPort {
    ProgressPort(std::string text, val callback)
        : MemoryPort(std::move(text), unit_number(Unit::scenario_file)), report_to(std::move(callback)) {
        reached = &report_reached;
    }
    val report_to;
    std::size_t next_report = 0;
    static constexpr std::size_t step = 256 * 1024;

    static void report_reached(MemoryPort& port, std::size_t offset) {
        auto& self = static_cast<ProgressPort&>(port);
        if (offset >= self.next_report && !self.report_to.isUndefined()) {
            self.next_report = offset + step;
            self.report_to(static_cast<double>(offset), static_cast<double>(self.input.size()));
        }
    }
};

// A scenario file's bytes through the driver's job on one file pair: the
// report's bytes, the number of result lines, and where the program would
// stop, as {status: "finished" | "rejected" | "run_time_error", message,
// exit_status}. `progress(done, total)` hears how far the reading got.
val report_for_scenario_file(const std::string& scenario_file, const val& progress) {
    ProgressPort scenarios(scenario_file, progress);
    MemoryPort report(std::string(), unit_number(Unit::report_file));
    const FilePairOutcome outcome = run_file_pair(scenarios, report);
    val out = val::object();
    out.set("report", report.output);
    out.set("result_lines", static_cast<double>(outcome.result_lines));
    out.set("status", std::string(status_name(outcome.status)));
    out.set("message", outcome.message);
    out.set("exit_status", outcome.exit_status);
    return out;
}

// A value the file plot can stand on a log axis, else NaN.
double plotted(const report::Field& field) {
    return field.kind == report::FieldKind::number && field.value > 0.0 ? field.value
                                                                       : std::nan("");
}

// The report tool's reading of a report's text, or {error} naming the line
// it would refuse.
template <typename Make>
val with_report(const std::string& report_text, Make make) {
    try {
        return make(report::read_report(report_text));
    } catch (const report::ReportError& e) {
        val out = val::object();
        out.set("error", std::string(e.what()));
        return out;
    }
}

// orvika-report plot on a report's text: {svg, notes}.
val report_svg(const std::string& report_text, const std::string& title, bool sigma) {
    return with_report(report_text, [&](const report::Report& parsed) {
        const report::PlotText plot = report::render_plot(parsed, report::PlotOptions{title, sigma});
        val notes = val::array();
        for (const std::string& note : plot.notes) notes.call<void>("push", note);
        val out = val::object();
        out.set("svg", plot.svg);
        out.set("notes", notes);
        return out;
    });
}

// orvika-report csv on a report's text: {csv}.
val report_csv(const std::string& report_text) {
    return with_report(report_text, [&](const report::Report& parsed) {
        val out = val::object();
        out.set("csv", report::write_csv(parsed).text);
        return out;
    });
}

// The plot's scenario groups, for the page to draw: {values, offsets,
// labels, groups}. values: a Float64Array of PERIOD, PSA, PSA_Ref and
// Total_Sigma per drawn line (NaN where the value cannot stand on the plot);
// group g's lines are values[offsets[g] .. offsets[g + 1]); labels: the
// legend's names of the first `label_count` groups.
val report_groups(const std::string& report_text, int label_count) {
    return with_report(report_text, [&](const report::Report& parsed) {
        std::vector<double> values;
        values.reserve(parsed.lines.size() * 4);
        std::vector<double> offsets{0.0};
        val labels = val::array();
        for (const report::ScenarioGroup& group : report::group_scenarios(parsed)) {
            const std::size_t before = values.size();
            for (const report::ResultLine* line : group.lines) {
                const report::Field& period = line->fields[report::col_period];
                if (period.kind == report::FieldKind::number &&
                    (period.value == -1.0 || period.value == -2.0)) {
                    continue;  // the codes are not periods
                }
                values.push_back(plotted(period));
                values.push_back(plotted(line->fields[report::col_psa]));
                values.push_back(plotted(line->fields[report::col_psa_ref]));
                const report::Field& s = line->fields[report::col_total_sigma];
                values.push_back(s.kind == report::FieldKind::number ? s.value : std::nan(""));
            }
            if (values.size() == before) continue;
            if (static_cast<int>(offsets.size()) <= label_count) {
                labels.call<void>("push", report::group_label(group));
            }
            offsets.push_back(static_cast<double>(values.size()));
        }
        val out = val::object();
        out.set("values", val(emscripten::typed_memory_view(values.size(), values.data())).call<val>("slice"));
        out.set("offsets", val(emscripten::typed_memory_view(offsets.size(), offsets.data())).call<val>("slice"));
        out.set("labels", labels);
        return out;
    });
}

}  // namespace

EMSCRIPTEN_BINDINGS(orvika) {
    emscripten::function("readNumber", &read_number);
    emscripten::function("readDecimal", &read_decimal_of);
    emscripten::function("evaluate", &evaluate);
    emscripten::function("message", &message);
    emscripten::function("tablePeriods", &table_periods);
    emscripten::function("periodRow", &period_row);
    emscripten::function("statusNames", &status_names);
    emscripten::function("decadeRange", &decade_range_of);
    emscripten::function("axisDecadeLabel", &axis_decade_label_of);
    emscripten::function("powerOfTen", &report::power_of_ten);
    emscripten::function("motionQuantile", &motion_quantile);
    emscripten::function("motionEpsilon", &motion_epsilon);
    emscripten::function("exceedanceProbability", &exceedance_probability);
    emscripten::function("reportForScenarioFile", &report_for_scenario_file);
    emscripten::function("reportSvg", &report_svg);
    emscripten::function("reportCsv", &report_csv);
    emscripten::function("reportGroups", &report_groups);
}

}  // namespace orvika::web
