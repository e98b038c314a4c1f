#pragma once
// The workers' stage of the record pipeline: the records of a chunk of
// scenario-file lines that the sequential loop would read, accept and report
// each on its own line, handled apart from it: any thread may do it, as
// nothing here touches the caller's store, a port or the process.
//
// A line is a plain record when one free-form read of 12 values takes all 12
// from it (text after the 12th is dropped, as ever), with nothing left to the
// values before it (no null value, no slash before the 12th value, no read
// that goes on to the next line), no error, and when the record step
// (evaluate_scenario) gives it the status ok. For such a line the read and
// the record step depend on nothing but the line, so the result line made
// here is the one the sequential loop would write, and the store after it
// holds that record's values.
//
// The chunk's lines are read into an array of records first, the records
// taken through the batch form of the record step as one batch, and the
// result lines of the plain ones made last, each ended as a report file ends
// its lines, so that the chunk's result lines are the very bytes the report
// gets.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <orvika/record.hpp>
#include <orvika/report_format.hpp>

namespace orvika {

// At most this much of the scenario file goes in a chunk: its whole lines
// that end within this many bytes (a longer line is read on its own). Some
// hundreds of records: handing a chunk out costs little beside its work.
inline constexpr std::size_t record_chunk_bytes = 64 * 1024;

// The records a chunk has room for: a record's line takes 24 bytes at the
// least (12 values of a character, 11 separators and the line end) unless it
// repeats values ("2*0"); the lines after this many are left to the next
// chunk.
inline constexpr std::size_t chunk_records_at_most = record_chunk_bytes / 24 + 1;

// A result line in a chunk: the line, then CR LF.
inline constexpr std::size_t chunk_result_bytes = result_line_width + 2;

struct RecordChunk {
    std::string lines;          // whole lines as the file holds them, line ends kept
    std::uint64_t start = 0;    // the file position of lines[0]
    std::size_t plain_records = 0;
    std::size_t plain_bytes = 0;  // the leading bytes of `lines` that the plain records take
    ScenarioRecord last{};        // the store after the last plain record (Z1 after its default)

    // Room for chunk_records_at_most records (reserve_chunk), touched only
    // as far as a chunk's records go.
    std::vector<ScenarioRecord> records;
    std::vector<ScenarioOutcome> outcomes;
    std::unique_ptr<std::uint32_t[]> line_ends;  // of each record's line, from lines[0]
    std::unique_ptr<char[]> results;            // plain_records result lines, chunk_result_bytes each

    std::uint64_t end() const { return start + lines.size(); }
    bool all_plain() const { return plain_bytes == lines.size(); }
    // The result lines, CR LF after each.
    std::string_view result_bytes() const { return {results.get(), plain_records * chunk_result_bytes}; }
    // The i-th result line without its end.
    std::string_view result_line(std::size_t i) const {
        return {results.get() + i * chunk_result_bytes, result_line_width};
    }
};

// Room in the chunk for the lines of a take_ahead of record_chunk_bytes, for
// their records and for their result lines, so that nothing is allocated
// when it is filled and handled. Throws std::bad_alloc.
void reserve_chunk(RecordChunk& chunk);

struct BatchWorkspace;

// Handles the chunk's lines in order up to the first that is not a plain
// record (or the end): fills plain_records, plain_bytes, last and the result
// lines. A chunk without its room (reserve_chunk) has none of its lines
// taken as plain. `workspace`: the batch's memory, kept by the thread from
// chunk to chunk (null: the batch makes its own).
void handle_plain_records(RecordChunk& chunk, BatchWorkspace* workspace) noexcept;

}  // namespace orvika
