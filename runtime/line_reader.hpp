#pragma once
// Splits what a descriptor delivers into lines. A line's content runs to the
// first CR or LF; the next line starts after the next LF; the last line needs
// no end. The input is read in 64 KiB blocks; a line inside one block comes
// back as a view into it, a longer one is assembled in a string kept for
// reuse, so the steady state allocates nothing per line.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace orvika {

struct LineReader {
    std::unique_ptr<char[]> block;  // allocated at the first read
    std::size_t begin = 0;          // next unread byte of the block
    std::size_t end = 0;            // bytes of the block filled
    bool source_done = false;       // the descriptor reported its end
    bool at_end = false;            // the position is after the end
    std::string assembled;          // a line that crossed a block
    std::string carry;              // the rest of a line cut at a limit
};

inline constexpr std::size_t line_block_size = 64 * 1024;

enum class LineResult { line, end, failed };

// The next line, at most `limit` characters of it: when the line is longer,
// the rest is left to be the start of the next line. The view stays valid
// until the next call. On `failed`, errno tells what the read met.
LineResult next_line(LineReader& reader, int fd, std::string_view& line, std::size_t limit);

}  // namespace orvika
