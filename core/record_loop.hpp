#pragma once
// The records one by one: read into the store, taken through the record step
// and written as a result line. The sequential stage of the record pipeline,
// and the whole of it on one thread.

#include <orvika/record.hpp>

#include "core/file_pair_job.hpp"

namespace orvika {

// One record: true when it was read, accepted and reported; false when the
// records end at it, with `end` saying why.
bool next_record(LinePort& scenarios, LinePort& report, ScenarioRecord& store, FilePairEnd& end);

// Record after record until they end.
void run_records_one_by_one(LinePort& scenarios, LinePort& report, ScenarioRecord& store, FilePairEnd& end);

}  // namespace orvika
