#pragma once
// The line interface between the text services and the channels beneath them.
// textio reads and writes whole lines through a LinePort and never sees a file;
// a channel implements it over a file or a standard stream, a test over text
// in memory. Plain data with function pointers: no virtual calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/place.hpp"

namespace orvika {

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
};

}  // namespace orvika
