/*
 * Takes a record through the period tests, the checks, the default Z1 and the model, and writes
 * the outcome straight into storage the caller supplies. The single, serial and threaded entry
 * points all end in evaluate_into, so a record is treated alike by each. A stop becomes a status,
 * which scenario_message later words with the help of the same record.
 */
#include "driver/scenario_batch.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/scenario.hpp"
#include "driver/scenario_checks.hpp"
#include "runtime/error_report.hpp"
#include "runtime/error_text.hpp"
#include "textio/format_fixed.hpp"

namespace orvika {

namespace {

constexpr float no_result = NAN;
constexpr WexResults no_results{no_result, no_result, no_result, no_result, no_result, no_result};

ScenarioStatus status_of(ScenarioCheck check) noexcept {
    switch (check) {
        case ScenarioCheck::fault_flags: return ScenarioStatus::fault_flags_above_one;
        case ScenarioCheck::r_jb_above_r_rup: return ScenarioStatus::r_jb_above_r_rup;
        case ScenarioCheck::r_rup_below_z_tor: return ScenarioStatus::r_rup_below_z_tor;
        case ScenarioCheck::passed: break;
    }
    return ScenarioStatus::ok;
}

// Writes every field, because the outcome may be an element of a caller's array that still holds
// an earlier result.
void stopped(const ScenarioRecord& record, ScenarioStatus status, ScenarioOutcome& o) noexcept {
    o.results = no_results;
    o.Z1 = record.Z1;
    o.status = status;
    o.cosh_step = ModelStep::angle_factor;
    o.cosh_argument = 0.0f;
}

// The reverse of status_of, so that a stored status can find its check's message again.
ScenarioCheck check_for_message(ScenarioStatus status) noexcept {
    switch (status) {
        case ScenarioStatus::fault_flags_above_one: return ScenarioCheck::fault_flags;
        case ScenarioStatus::r_jb_above_r_rup: return ScenarioCheck::r_jb_above_r_rup;
        case ScenarioStatus::r_rup_below_z_tor: return ScenarioCheck::r_rup_below_z_tor;
        default: return ScenarioCheck::passed;
    }
}

// The driver's steps for one record, in its order (driver_loop.cpp). Each
// field of the outcome is written where it lies: an outcome put together on
// the stack and then copied costs a stalled load per scenario.
void evaluate_into(const ScenarioRecord& record, ScenarioOutcome& o) noexcept {
    // The range goes first, so a PERIOD of 12 is out of range rather than missing from the table.
    // A NaN fails both comparisons, passes on, and is caught by the look-up's 0.
    if (ends_scenario_file(record.PERIOD)) {
        return stopped(record, ScenarioStatus::period_out_of_range, o);
    }
    const std::int32_t PeriodIndex = find_period(record.PERIOD);
    if (PeriodIndex == 0) {
        return stopped(record, ScenarioStatus::period_not_in_table, o);
    }
    // The values are matched by position and are all floats, so a swapped pair would still
    // compile. WexInputs below has its own order, with the distances right after M and the fault
    // flags last.
    Scenario s{record.PERIOD, record.M,     record.F_RV,  record.F_NM, record.Z_TOR,
               record.DIP,    record.V_S30, record.F_VS,  record.Z1,   record.R_Rup,
               record.R_JB,   record.R_x,   F_VS0_for(record.F_VS)};
    if (const ScenarioCheck check = first_failed_check(s); check != ScenarioCheck::passed) {
        return stopped(record, status_of(check), o);
    }
    // Works on the local copy, since the record is const; the new Z1 reaches the caller only
    // through the outcome. It must precede the model call, which reads s.Z1.
    default_z1(s);
    const WexOutcome model = evaluate_model(WexInputs{PeriodIndex, s.M, s.R_Rup, s.R_JB, s.R_x,
                                                      s.V_S30, s.F_VS0, s.F_VS, s.Z1, s.DIP,
                                                      s.Z_TOR, s.F_RV, s.F_NM});
    if (model.status == WexStatus::cosh_out_of_range) [[unlikely]] {
        // This call comes first because it resets the fields set next. It also stores the Z1 as
        // read, say -999, which is then replaced by the depth the model was given.
        stopped(record, ScenarioStatus::cosh_out_of_range, o);
        o.Z1 = s.Z1;
        o.cosh_step = model.cosh_step;
        o.cosh_argument = model.cosh_argument;
        return;
    }
    o.results.PSA_Ref = model.results.PSA_Ref;
    o.results.PSA = model.results.PSA;
    o.results.NL0 = model.results.NL0;
    o.results.Tau = model.results.Tau;
    o.results.Sigma_N0 = model.results.Sigma_N0;
    o.results.Total_Sigma = model.results.Total_Sigma;
    o.Z1 = s.Z1;
    o.status = ScenarioStatus::ok;
    o.cosh_step = ModelStep::angle_factor;
    o.cosh_argument = 0.0f;
}

}  // namespace

ScenarioOutcome evaluate_scenario(const ScenarioRecord& record) noexcept {
    ScenarioOutcome o;
    evaluate_into(record, o);
    return o;
}

void evaluate_scenarios(std::span<const ScenarioRecord> in,
                        std::span<ScenarioOutcome> out) noexcept {
    // With 5 records and room for 3 outcomes, 3 are done; surplus elements of the longer span are
    // left alone.
    const std::size_t n = std::min(in.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) evaluate_into(in[i], out[i]);
}

void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out,
                        unsigned threads) {
    const std::size_t n = std::min(in.size(), out.size());
    // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
    std::size_t parts = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    parts = std::min(parts, n);
    // Also takes the empty input: parts is then 0, and slice_start would divide by it.
    if (parts <= 1) {
        evaluate_scenarios(in.first(n), out.first(n));
        return;
    }
    // Slice k holds scenarios [k n / parts, (k + 1) n / parts): sizes differ by
    // one at most. The caller's thread takes the first slice.
    const auto slice_start = [n, parts](std::size_t k) { return k * n / parts; };
    // Destroying this vector joins the threads, both on a normal return and when starting a later
    // one throws. No helper therefore outlives the call and the arrays its spans view.
    std::vector<std::jthread> helpers;
    helpers.reserve(parts - 1);
    for (std::size_t k = 1; k < parts; ++k) {
        // For n = 10 and parts = 4 the starts are 0, 2, 5, 7 and the end is 10, giving sizes 2, 3,
        // 2, 3. Each slice begins where the one before ends, so no two threads write the same
        // outcome and no lock is needed.
        const std::size_t begin = slice_start(k), end = slice_start(k + 1);
        helpers.emplace_back([in, out, begin, end] {
            evaluate_scenarios(in.subspan(begin, end - begin), out.subspan(begin, end - begin));
        });
    }
    evaluate_scenarios(in.first(slice_start(1)), out.first(slice_start(1)));
    // The jthreads join as they go out of scope.
}

std::string scenario_message(const ScenarioRecord& record, const ScenarioOutcome& outcome) {
    switch (outcome.status) {
        case ScenarioStatus::ok: return {};
        case ScenarioStatus::period_out_of_range: return "PERIOD outside -2 to 10";
        case ScenarioStatus::period_not_in_table: {
            // Exactly the field's six characters, with no room for a terminating null, so the
            // append below passes the size.
            char field[6];
            format_fixed(record.PERIOD, 6, 3, field);
            std::string text = "* ";
            text.append(field, sizeof field);
            text.append("-sec period is not in ORVIKA model.");
            return text;
        }
        case ScenarioStatus::fault_flags_above_one:
        case ScenarioStatus::r_jb_above_r_rup:
        case ScenarioStatus::r_rup_below_z_tor:
            return std::string(check_message(check_for_message(outcome.status)));
        case ScenarioStatus::cosh_out_of_range: {
            // The report's own formatter, so the words and digits cannot drift.
            const Place place = model_step_place(outcome.cosh_step);
            std::string report = error_report_text(
                ErrorCode::cosh_range, ErrorDetail{.value = outcome.cosh_argument}, place);
            // Cuts the report at its first line end and puts the step's statement there instead.
            // The report must contain a line end: without one, find gives npos and resize throws.
            report.resize(report.find('\n'));
            report.push_back(' ');
            report.append(place.statement);
            return report;
        }
    }
    // Reached only by a status value that is none of the enumerators.
    return {};
}

}  // namespace orvika
