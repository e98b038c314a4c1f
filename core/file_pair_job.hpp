#pragma once
// The job on a file pair as the program runs it: the title and heading, the
// first line skipped, then the record pipeline (record_pipeline.hpp) over the
// store the program keeps for the run. It ends with what the program needs to
// say how it ended; the program writes the message or the report, the
// library's run_file_pair (<orvika/file_pair.hpp>) puts them into text.

#include <cstddef>

#include <orvika/file_pair.hpp>
#include <orvika/record.hpp>

#include "base/error_code.hpp"

namespace orvika {

class RecordWorkers;

struct FilePairEnd {
    FilePairStatus status = FilePairStatus::finished;
    std::size_t result_lines = 0;
    // rejected: the failed look-up or check; the store holds the record.
    ScenarioStatus rejection = ScenarioStatus::ok;
    // run_time_error: the condition, its values and the statement that met
    // it. A read's views point into the scenario port's current line.
    ErrorCode code = ErrorCode::end_of_file;
    ErrorDetail detail{};
    Place place{};
};

// `workers` may be null (one thread); with workers the bytes are the same.
FilePairEnd run_file_pair_job(LinePort& scenarios, LinePort& report, ScenarioRecord& store,
                              RecordWorkers* workers);

}  // namespace orvika
