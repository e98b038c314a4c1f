#pragma once
// The records of a chunk of scenario-file lines that the driver's loop would
// read, accept and report each on its own line, handled apart from the
// driver: any thread may do it, as nothing here touches the driver's store,
// a channel or the process.
//
// A line is a plain record when one free-form read of 12 values takes all 12
// from it (text after the 12th is dropped, as ever), with nothing left to the
// values before it (no null value, no slash before the 12th value, no read
// that goes on to the next line), no error, and when the scenario passes the
// period range, the look-up, the checks and the model as evaluate_scenario
// (scenario_batch.hpp) says. For such a line the read and the driver's steps
// depend on nothing but the line, so the result line made here is the one the
// driver would write, and the store after it holds that record's values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/scenario.hpp"

namespace orvika {

// About this much of the scenario file goes in a chunk: its whole lines that
// end within this many bytes, or its first line when that is longer. Some
// hundreds of records: handing a chunk out costs little beside its work.
inline constexpr std::size_t record_chunk_bytes = 32 * 1024;

// What the driver holds after a record: the scenario (Z1 after its default,
// F_VS0 derived), its period row and the model's results.
struct RecordState {
    Scenario scenario{};
    std::int32_t PeriodIndex = 0;
    ModelResult result{};
};

struct RecordChunk {
    std::string lines;          // whole lines as the file holds them, line ends kept
    std::uint64_t start = 0;    // the file position of lines[0]
    std::string results;        // per plain record one result line, no line end
    std::size_t plain_records = 0;
    std::size_t plain_bytes = 0;  // the leading bytes of `lines` that the plain records take
    RecordState last{};           // after the last plain record, when there is one

    std::uint64_t end() const { return start + lines.size(); }
    bool all_plain() const { return plain_bytes == lines.size(); }
};

// Handles the chunk's lines in order up to the first that is not a plain
// record (or the end): fills results, plain_records, plain_bytes and last.
void handle_plain_records(RecordChunk& chunk);

}  // namespace orvika
