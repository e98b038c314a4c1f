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

#include <cstddef>
#include <cstdint>
#include <string>

#include <orvika/record.hpp>

namespace orvika {

// At most this much of the scenario file goes in a chunk: its whole lines
// that end within this many bytes (a longer line is read on its own). Some
// hundreds of records: handing a chunk out costs little beside its work.
inline constexpr std::size_t record_chunk_bytes = 32 * 1024;

struct RecordChunk {
    std::string lines;          // whole lines as the file holds them, line ends kept
    std::uint64_t start = 0;    // the file position of lines[0]
    std::string results;        // per plain record one result line, no line end
    std::size_t plain_records = 0;
    std::size_t plain_bytes = 0;  // the leading bytes of `lines` that the plain records take
    ScenarioRecord last{};        // the store after the last plain record (Z1 after its default)

    std::uint64_t end() const { return start + lines.size(); }
    bool all_plain() const { return plain_bytes == lines.size(); }
};

// Room in the chunk for the lines of a take_ahead of record_chunk_bytes and
// for their result lines, so that nothing is allocated when it is filled and
// handled. Throws std::bad_alloc.
void reserve_chunk(RecordChunk& chunk);

// Handles the chunk's lines in order up to the first that is not a plain
// record (or the end): fills results, plain_records, plain_bytes and last.
// Where the result lines cannot have the memory they need, none of the lines
// is taken as plain.
void handle_plain_records(RecordChunk& chunk) noexcept;

}  // namespace orvika
