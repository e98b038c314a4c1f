#pragma once
// Lines of a file channel taken ahead of its read position, for work that is
// done beside the reads and checked before anything is written. Taking lines
// ahead moves nothing: the next read_line still returns the line at the
// position, and a read that fails ahead of it is reported only when a
// read_line reaches it, so the reads meet the end of the file and every
// failure exactly where they would without the lines taken ahead. The
// channel keeps every byte from its position to the furthest line taken.

#include <cstddef>
#include <cstdint>
#include <string>

#include <orvika/line_port.hpp>

#include <orvika/unit.hpp>

namespace orvika {

// The position in the file at which the channel's next line starts.
std::uint64_t read_position(Unit unit);

// Appends to `out` the whole lines starting at `from` (the position, or the
// end of lines taken before) that end within `max_bytes` of it, each with its
// line end (the file's last line may have none). False, with nothing
// appended, when the channel is not being read, when its file is no regular
// file or is bound to another channel too (the report, say), when the file
// ends or a read fails at `from`, or when the line there is longer than
// `max_bytes`.
bool read_lines_ahead(Unit unit, std::uint64_t from, std::size_t max_bytes, std::string& out);

// Moves the read position forward over lines taken ahead, to `to`, the start
// of one of them or the end of the last.
void move_read_position(Unit unit, std::uint64_t to);

// The three as a channel's port offers them (LinePort::read_ahead).
std::uint64_t port_read_position(LinePort& port);
bool port_read_lines_ahead(LinePort& port, std::uint64_t from, std::size_t max_bytes, std::string& out);
void port_move_read_position(LinePort& port, std::uint64_t to);

}  // namespace orvika
