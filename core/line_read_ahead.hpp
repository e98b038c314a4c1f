#pragma once
// How the record pipeline takes lines ahead of a port's read position, for
// the ports that can (LinePort::read_ahead): the program's channels and
// MemoryPort.
//
// `position` is where the next line starts; `take_ahead` appends the whole
// lines from `from` (the position or the end of lines taken before) on that
// end within `max_bytes` of it, each with its line end (the input's last
// line needs none), and false with nothing appended when it has none to give
// there (the input ends, a read fails, the line there is longer than
// `max_bytes`, or the port cannot take lines ahead safely right now);
// `move_to` moves the position forward over lines taken, to the start of one
// of them or the end of the last. Taking lines ahead moves nothing: the next
// read_line still returns the line at the position, and meets the end of the
// input and any failure where it would have anyway.

#include <cstddef>
#include <cstdint>
#include <string>

#include <orvika/line_port.hpp>

namespace orvika {

struct LineReadAhead {
    std::uint64_t (*position)(LinePort& port);
    bool (*take_ahead)(LinePort& port, std::uint64_t from, std::size_t max_bytes, std::string& out);
    void (*move_to)(LinePort& port, std::uint64_t to);
};

}  // namespace orvika
