/*
 * Reads a scenario file through a LinePort into a vector of records, one store being refilled for
 * each of them. Reading ends at a read error, at the end of the file or at a PERIOD that stops it,
 * and the outcome tells which.
 */
#include "core/scenario_file.hpp"

#include "core/error_text.hpp"
#include "core/places.hpp"
#include "core/scenario_checks.hpp"
#include "textio/read_free_values.hpp"
#include "textio/read_text_line.hpp"

namespace orvika {

ReadResult skip_first_line(LinePort& port, const Place& place) {
    Text80 first_line;
    return read_text_line(port, first_line, place);
}

ReadResult read_record(LinePort& port, ScenarioRecord& store, const Place& place) {
    return read_free_values(port, record_targets(store), place);
}

namespace {

ScenarioFileOutcome run_time_error(const ReadResult& r, const Place& place) {
    ScenarioFileOutcome o;
    o.status = ScenarioFileStatus::run_time_error;
    o.message = error_report_text(r.code, r.detail, place);
    o.exit_status = error_exit_status(r.code);
    return o;
}

}  // namespace

ScenarioFileOutcome read_scenario_file(LinePort& port, std::vector<ScenarioRecord>& records) {
    if (ReadResult r = skip_first_line(port, driver_place::first_line);
        r.status != ReadResult::Status::done) {
        // Here the end of the file is an error too; after the first line it is the normal finish.
        return run_time_error(r, driver_place::first_line);
    }
    // The braces give the fields defined values before the first read, which may leave some of
    // them unset.
    ScenarioRecord store{};
    for (;;) {
        ReadResult r = read_record(port, store, driver_place::record);
        if (r.status == ReadResult::Status::error) return run_time_error(r, driver_place::record);
        if (r.status == ReadResult::Status::end_of_file) return {};
        if (ends_scenario_file(store.PERIOD)) {
            ScenarioFileOutcome stop;
            stop.period_stop = true;
            stop.stop_PERIOD = store.PERIOD;
            return stop;
        }
        // The vector gets the record with Z1 as read; only the store, which the next record
        // inherits from, takes the default. Swapping the two lines would change the records handed
        // out.
        records.push_back(store);
        default_z1(store);
    }
}

}  // namespace orvika
