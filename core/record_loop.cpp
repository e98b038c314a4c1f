/*
 * Takes scenario records one at a time through reading, evaluation and reporting, until one cannot
 * go on. The store is kept from record to record, and the step that stops the run fills in end
 * before next_record returns false.
 */
#include "core/record_loop.hpp"

#include <orvika/scenario.hpp>

#include "core/places.hpp"
#include "core/result_step.hpp"
#include "core/scenario_file.hpp"
#include "model/model_steps.hpp"

namespace orvika {
namespace {

// Why the record step would not let the record through.
[[gnu::cold]] [[gnu::noinline]] void stopped_at(const ScenarioOutcome& o, FilePairEnd& end) {
    switch (o.status) {
        // A period out of range ends the records as the end of the file does: finished, with no
        // error code or place set.
        case ScenarioStatus::period_out_of_range: end.status = FilePairStatus::finished; return;
        case ScenarioStatus::cosh_out_of_range:
            end.status = FilePairStatus::run_time_error;
            end.code = ErrorCode::cosh_range;
            end.detail = ErrorDetail{.value = o.cosh_argument};
            end.place = model_step_place(o.cosh_step);
            return;
        // The caller comes here only when the status is not ok, so what is left is a rejection,
        // passed on by its own status.
        default:
            end.status = FilePairStatus::rejected;
            end.rejection = o.status;
            return;
    }
}

[[gnu::cold]] [[gnu::noinline]] void read_failed(const ReadResult& r, FilePairEnd& end) {
    if (r.status == ReadResult::Status::end_of_file) {
        end.status = FilePairStatus::finished;
        return;
    }
    end.status = FilePairStatus::run_time_error;
    end.code = r.code;
    end.detail = r.detail;
    end.place = driver_place::record;
}

}  // namespace

bool next_record(LinePort& scenarios, LinePort& report, ScenarioRecord& store, FilePairEnd& end) {
    if (const ReadResult r = read_record(scenarios, store, driver_place::record);
        r.status != ReadResult::Status::done) [[unlikely]] {
        read_failed(r, end);
        return false;
    }
    // The store is not changed here; the Z1 the model used comes back in o.Z1.
    const ScenarioOutcome o = evaluate_scenario(store, program_nan_inputs);
    if (o.status != ScenarioStatus::ok) [[unlikely]] {
        stopped_at(o, end);
        return false;
    }
    write_accepted_record(report, store, o);
    // Counted after the write, so a write that throws leaves its record out.
    ++end.result_lines;
    return true;
}

void run_records_one_by_one(LinePort& scenarios, LinePort& report, ScenarioRecord& store, FilePairEnd& end) {
    while (next_record(scenarios, report, store, end)) {
    }
}

}  // namespace orvika
