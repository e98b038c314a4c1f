/*
 * Carries one scenario port through to one report port. The report's opening lines go out first;
 * then a loop reads into a single store, evaluates it and writes its result line before the next
 * read. One outcome is filled along the way and returned at whichever stop comes first, so its
 * line count holds on every return path.
 */
#include "driver/file_pair_job.hpp"

#include "driver/places.hpp"
#include "driver/report_lines.hpp"
#include "driver/scenario_checks.hpp"
#include "driver/scenario_batch.hpp"
#include "driver/scenario_file.hpp"
#include "model/model_steps.hpp"
#include "runtime/error_text.hpp"

namespace orvika {
namespace {

FilePairOutcome run_time_error(FilePairOutcome o, ErrorCode code, const ErrorDetail& detail,
                               const Place& place) {
    o.status = FilePairOutcome::Status::run_time_error;
    o.message = error_report_text(code, detail, place);
    o.exit_status = error_exit_status(code);
    return o;
}

}  // namespace

FilePairOutcome run_file_pair(LinePort& scenarios, LinePort& report) {
    FilePairOutcome o;
    write_report_start(report, driver_place::title_line, driver_place::heading_line);
    // An end of file here is a run-time error, unlike in the loop below. The title and heading
    // have been written by then.
    if (const ReadResult r = skip_first_line(scenarios, driver_place::first_line);
        r.status != ReadResult::Status::done) {
        return run_time_error(std::move(o), r.code, r.detail, driver_place::first_line);
    }
    ScenarioRecord store{};
    for (;;) {
        const ReadResult r = read_record(scenarios, store, driver_place::record);
        if (r.status == ReadResult::Status::error) {
            return run_time_error(std::move(o), r.code, r.detail, driver_place::record);
        }
        // Both stops return the outcome with its defaults, finished and exit status 0. A PERIOD of
        // 10.5 leaves here, so the switch below does not meet period_out_of_range.
        if (r.status == ReadResult::Status::end_of_file || ends_scenario_file(store.PERIOD)) return o;
        const ScenarioOutcome s = evaluate_scenario(store);
        switch (s.status) {
            case ScenarioStatus::ok: break;
            case ScenarioStatus::cosh_out_of_range:
                return run_time_error(std::move(o), ErrorCode::cosh_range,
                                      ErrorDetail{.value = s.cosh_argument},
                                      model_step_place(s.cosh_step));
            default:
                o.status = FilePairOutcome::Status::rejected;
                o.message = scenario_message(store, s);
                o.exit_status = 1;
                return o;
        }
        store.Z1 = s.Z1;  // the default stays in the store, as in the driver's
        write_result_line(report, store, s.results, driver_place::result_line);
        ++o.result_lines;
    }
}

}  // namespace orvika
