/*
 * Runs the scenarios of one port into a report on another and turns the way the run ended into a
 * message, an exit status and a line count. The job fills one end record, which run_records goes
 * on with after the first line is dropped. The library form then makes its text from that record
 * and the store, so both must still be there when it does.
 */
#include "core/file_pair_job.hpp"

#include <orvika/scenario.hpp>
#include <orvika/unit.hpp>

#include "core/console_message.hpp"
#include "core/error_text.hpp"
#include "core/places.hpp"
#include "core/record_pipeline.hpp"
#include "core/report_lines.hpp"
#include "core/scenario_file.hpp"

namespace orvika {

FilePairEnd run_file_pair_job(LinePort& scenarios, LinePort& report, ScenarioRecord& store,
                              RecordWorkers* workers) {
    FilePairEnd end;
    // Written before the input is looked at, so a scenario file with no lines still gets its title
    // and heading.
    write_report_start(report, driver_place::title_line, driver_place::heading_line);
    // Whatever the first line holds, it is dropped; a file without one is a
    // run-time error.
    if (const ReadResult r = skip_first_line(scenarios, driver_place::first_line);
        r.status != ReadResult::Status::done) {
        end.status = FilePairStatus::run_time_error;
        end.code = r.code;
        end.detail = r.detail;
        end.place = driver_place::first_line;
        return end;
    }
    run_records(scenarios, report, store, workers, end);
    return end;
}

FilePairOutcome run_file_pair(LinePort& scenarios, LinePort& report) {
    ScenarioRecord store{};
    const FilePairEnd end = run_file_pair_job(scenarios, report, store, nullptr);
    FilePairOutcome o;
    o.status = end.status;
    o.result_lines = end.result_lines;
    switch (end.status) {
        case FilePairStatus::finished: break;
        case FilePairStatus::rejected:
            o.message = console_message(store, end.rejection);
            o.exit_status = 1;
            break;
        case FilePairStatus::run_time_error:
            // The text is made while the scenario port still holds the line that the detail may
            // point into.
            o.message = error_report_text(end.code, end.detail, end.place);
            o.exit_status = error_exit_status(end.code);
            break;
    }
    return o;
}

FilePairOutcome report_is_input_outcome() {
    const ErrorDetail detail{.channel = unit_number(Unit::report_file)};
    FilePairOutcome o;
    o.status = FilePairStatus::run_time_error;
    o.message = error_report_text(ErrorCode::report_is_input, detail, driver_place::connect_report);
    o.exit_status = error_exit_status(ErrorCode::report_is_input);
    return o;
}

}  // namespace orvika
