#pragma once
// The record pipeline: the scenario file's records, after its first line, to
// the report's result lines, up to where the records end (the end of the
// file, a PERIOD outside -2 to 10, a rejected record or a run-time error).
//
// Its stages, each in a file of its own:
//   lines taken ahead   the scenario port's take_ahead (runtime/read_ahead.cpp
//                       for a channel, MemoryPort's own), in chunks
//   records             read and stepped: on the workers for the plain
//                       records of a chunk (plain_records.hpp, record_workers.hpp),
//                       one by one for every other line (record_loop.hpp)
//   result lines        made where their record is stepped (report_lines.hpp)
//   the report          written in file order through the report port, here
//
// Every end, error and stop comes from the one-by-one loop, at the line where
// it would come without workers, so the bytes are the same with any number of
// workers and with none.

#include <orvika/record.hpp>

#include "core/file_pair_job.hpp"

namespace orvika {

void run_records(LinePort& scenarios, LinePort& report, ScenarioRecord& store, RecordWorkers* workers,
                 FilePairEnd& end);

}  // namespace orvika
