#pragma once
// Splits what a descriptor delivers into lines. A line's content runs to the
// first CR or LF; the next line starts after the next LF; the last line needs
// no end. The input is read in 64 KiB blocks; a line inside one block comes
// back as a view into it, a longer one is assembled in a string kept for
// reuse, so the steady state allocates nothing per line.
//
// A line is never held whole beyond what its reader asks for: next_piece
// gives at most `hold` bytes of it and says whether it goes on; the rest is
// given on request (more_of_line) or passed over, unread into memory, when
// the next line is asked for. So the memory a line takes is bounded by what
// is held of it, whatever its length (a file without a line end included).
//
// Whole lines may also be taken ahead of the position (take_whole_lines): the
// block then grows to keep every byte from the position on, so that the
// position can still be moved over those lines one by one (next_line) or in
// one step (move_to). A read that fails while lines are taken ahead is kept
// and met again only when the position reaches it; an end of the input met
// ahead is not kept, so a file that grows meanwhile gives what the reads
// from the position would give when they are made.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvika {

inline constexpr std::uint64_t no_end_ahead = UINT64_MAX;

// Where the position stands after a line was given short of its end: at the
// start of a line, inside one whose rest is passed over at the next line, or
// inside one whose rest is the next line.
enum class LineRest : unsigned char { none, passed_over, next_line };

struct LineReader {
    std::unique_ptr<char[]> block;  // allocated at the first read
    std::size_t capacity = 0;       // of the block: 64 KiB, more while lines are taken ahead
    std::size_t begin = 0;          // next unread byte of the block
    std::size_t end = 0;            // bytes of the block filled
    std::uint64_t base = 0;         // position in the input of the block's first byte
    int deferred_error = 0;         // errno of a failed read met ahead of the position
    bool source_done = false;       // the descriptor reported its end to the position
    // Where a read made ahead of the position met the end of the input, or
    // no_end_ahead. Only the position's own reads end the input for good: a
    // file that grows after an end met ahead is read on from there.
    std::uint64_t end_ahead = no_end_ahead;
    bool at_end = false;            // the position is after the end
    LineRest rest = LineRest::none;
    std::string assembled;          // a line, or a piece of one, that crossed a block
};

inline constexpr std::size_t line_block_size = 64 * 1024;

// What the file ports hold of a line at a time: a line up to this long is
// given whole, a longer one in pieces of about this size. Far above any
// record a user writes, so that what a report shows of a line (the record
// of an error) is the whole line wherever a line is not absurd.
inline constexpr std::size_t line_hold_bytes = 1024 * 1024;

enum class LineResult { line, end, failed };

// The next line, at most `limit` characters of it: when the line is longer,
// the rest is left to be the start of the next line. The view stays valid
// until the next call. On `failed`, errno tells what the read met.
LineResult next_line(LineReader& reader, int fd, std::string_view& line, std::size_t limit);

// The next line's first `hold` bytes (all of it when it is no longer);
// `goes_on` is true when the line has more. Its rest is then had with
// more_of_line, or passed over at the next call for a line. As next_line
// otherwise.
LineResult next_piece(LineReader& reader, int fd, std::string_view& piece, std::size_t hold, bool& goes_on);

// After a piece that goes on: its last `keep` bytes (at most its size)
// followed by at most `hold` more bytes of the line, with `goes_on` as
// next_piece gives it. `line` when the piece is given, `failed` with errno.
LineResult more_of_line(LineReader& reader, int fd, std::size_t keep, std::string_view& piece, std::size_t hold,
                        bool& goes_on);

// The position in the input at which the next line starts.
inline std::uint64_t line_position(const LineReader& reader) { return reader.base + reader.begin; }

// Appends to `out` the whole lines that start at `from` (a line start between
// the position and the end of what was read) and end within `max_bytes` of
// it, each with its line end; the last line of the input needs none. So the
// block holds at most `max_bytes` and a block past the furthest line taken.
// The position does not move. `end`, with nothing appended, when no line is
// to be had there: the input has ended, a read failed (kept for next_line),
// the reader holds a line cut at a limit, or the line at `from` is longer
// than `max_bytes`. Never `failed`.
LineResult take_whole_lines(LineReader& reader, int fd, std::uint64_t from, std::size_t max_bytes,
                            std::string& out);

// Moves the position forward to `to`, a line start no further than what
// take_whole_lines handed out. Moved past a last line without a line end,
// it ends the input as the reads over that line would have.
void move_to(LineReader& reader, std::uint64_t to);

}  // namespace orvika
