#pragma once
// The record pipeline: the scenario file's records, after its first line, to
// the report's result lines, up to where the records end (the end of the
// file, a PERIOD outside -2 to 10, a rejected record or a run-time error).
//
// Its stages, each in a file of its own:
//   lines taken ahead   the scenario port's read-ahead (runtime/read_ahead.cpp
//                       for a channel, MemoryPort's own), in chunks of at
//                       most record_chunk_bytes
//   records             a chunk's plain records read into an array, stepped
//                       as one batch and formatted (plain_records.hpp): on
//                       the workers (record_workers.hpp), or on this thread
//                       when there are none; one by one for every other line
//                       and where no lines are taken ahead (record_loop.hpp)
//   result lines        made where their record is stepped (report_lines.hpp),
//                       a chunk's as the report's very bytes
//   the report          written in file order through the report port, a
//                       chunk's lines in one write_lines where the port has it
//
// Every end, error and stop comes from the one-by-one loop, at the line where
// it would come without chunks, so the bytes are the same with any number of
// workers, with none, and record by record.

#include <orvika/record.hpp>

#include "core/file_pair_job.hpp"

namespace orvika {

void run_records(LinePort& scenarios, LinePort& report, ScenarioRecord& store, RecordWorkers* workers,
                 FilePairEnd& end);

}  // namespace orvika
