#pragma once
// LinePort: the line interface between the reader and writer of scenario
// files and reports and whatever holds the bytes. The program's channels
// implement it over files and the standard streams, MemoryPort over text in
// memory, a caller over anything else. Plain data with function pointers: no
// virtual calls.
//
// Contract: a port delivers lines split as the program splits a file (the
// content up to the first CR or LF; the next line after the next LF; the last
// line needs no end) and takes whole lines. What a port does with its own
// transfer failures is its own affair: the reader and writer never see them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <orvika/place.hpp>

namespace orvika {

struct LineReadAhead;

// A file name, a reply or a skipped first line: exactly 80 characters.
using Text80 = std::array<char, 80>;

struct LinePort {
    std::int32_t channel;  // named in error reports

    // The next line's content (up to the first CR or LF; the next line starts
    // after the next LF). False at the end of the input; the position is then
    // after the end and every later call returns false too. Errors of the
    // transfer itself (permission, directory, system) are reported here.
    bool (*read_line)(LinePort& port, std::string_view& line, const Place& place);

    // One whole line. Its first character is the control character of the
    // console line discipline; a file keeps it and gets "\r\n" after the line.
    void (*write_line)(LinePort& port, std::string_view line, const Place& place);

    // Optional, for a writer that can build its line in place: `reserve` makes
    // the same checks as write_line and returns room for a line of exactly n
    // characters, or null when the port has none to lend (the writer then
    // builds the line itself and calls write_line). `commit` ends that line
    // as write_line would. Nothing of the line counts as written before the
    // commit, and no other call on the port may come between the two. A port
    // without the pair leaves both null.
    char* (*reserve)(LinePort& port, std::size_t n, const Place& place) = nullptr;
    void (*commit)(LinePort& port, std::size_t n, const Place& place) = nullptr;

    // Set by the library's own ports (MemoryPort, the program's channels),
    // null in a caller's: how the record pipeline works on lines ahead of the
    // read position. Its protocol is the library's own.
    const LineReadAhead* read_ahead = nullptr;

    // Optional, for a writer that has many lines ready at once (the record
    // pipeline): `bytes` are whole lines, each followed by "\r\n" as a file
    // ends its lines, and the port does with them what a write_line of each
    // line would do, in order, in fewer steps. A port without it leaves it
    // null; a writer then calls write_line for each line.
    void (*write_lines)(LinePort& port, std::string_view bytes, const Place& place) = nullptr;

    // Optional, for a port that gives a long line in pieces so as not to
    // hold it whole: read_line (and read_more) set `line_goes_on` when the
    // view is not the rest of its line; `read_more` then gives the view's
    // last `keep` bytes followed by more of the line (false when the port
    // can give no more: a failure of its own). Whatever of a line is not
    // asked for is passed over at the next read_line. A port without it
    // leaves it null and gives whole lines.
    bool (*read_more)(LinePort& port, std::size_t keep, std::string_view& piece, const Place& place) = nullptr;
    bool line_goes_on = false;
};

}  // namespace orvika
