/*
 * Cuts the bytes of a descriptor into lines, reading one block at a time. A line that lies within
 * the block is returned as a view into it; one that crosses blocks is gathered in `assembled`, and
 * what exceeds the limit waits in `carry` for the next call. A returned line therefore holds only
 * until the next call on the same reader.
 */
#include "runtime/line_reader.hpp"

#include <cerrno>
#include <unistd.h>

namespace orvika {
namespace {

// False on a failed read; an empty block with source_done means the end.
bool fill(LineReader& reader, int fd) {
    if (!reader.block) reader.block = std::make_unique<char[]>(line_block_size);
    reader.begin = 0;
    reader.end = 0;
    // After a read of zero bytes the descriptor is not read again, so a terminal is not asked for
    // more input.
    while (!reader.source_done) {
        ssize_t got = ::read(fd, reader.block.get(), line_block_size);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) reader.source_done = true;
        reader.end = static_cast<std::size_t>(got);
        break;
    }
    return true;
}

std::size_t find_line_stop(const LineReader& reader) {
    for (std::size_t i = reader.begin; i < reader.end; ++i) {
        char c = reader.block[i];
        if (c == '\r' || c == '\n') return i;
    }
    return reader.end;
}

// Moves past the next LF; what lies between a CR and that LF is dropped.
// `line` is moved into `assembled` first when a refill would overwrite it.
bool skip_past_line_feed(LineReader& reader, int fd, std::string_view& line) {
    for (;;) {
        for (std::size_t i = reader.begin; i < reader.end; ++i) {
            if (reader.block[i] == '\n') {
                reader.begin = i + 1;
                return true;
            }
        }
        if (reader.source_done) {
            reader.begin = reader.end;
            return true;
        }
        // A line already in `assembled` survives the refill and needs no second copy.
        if (line.data() != reader.assembled.data()) {
            reader.assembled.assign(line);
            line = reader.assembled;
        }
        if (!fill(reader, fd)) return false;
    }
}

}  // namespace

LineResult next_line(LineReader& reader, int fd, std::string_view& line, std::size_t limit) {
    if (reader.at_end) return LineResult::end;
    bool assembling = !reader.carry.empty();
    reader.assembled.clear();
    // The swap also empties `carry`, since `assembled` was just cleared.
    if (assembling) reader.assembled.swap(reader.carry);
    for (;;) {
        if (reader.begin == reader.end) {
            if (!fill(reader, fd)) return LineResult::failed;
            if (reader.end == 0) {
                // Text gathered before the end is still a line, so a last line without LF is not
                // lost.
                if (!assembling) {
                    reader.at_end = true;
                    return LineResult::end;
                }
                line = reader.assembled;
                break;
            }
        }
        std::size_t stop = find_line_stop(reader);
        const char* start = reader.block.get() + reader.begin;
        std::size_t count = stop - reader.begin;
        // The CR or LF itself stays unread, for the skip below or for the call that finishes a cut
        // line.
        reader.begin = stop;
        if (stop < reader.end && !assembling) {
            line = std::string_view(start, count);
            break;
        }
        reader.assembled.append(start, count);
        assembling = true;
        if (stop < reader.end) {
            line = reader.assembled;
            break;
        }
    }
    // With limit 4, "abcdef" gives "abcd" and then "ef"; only the second call passes the LF. A
    // line of exactly 4 is not cut, so no empty line follows it. The limit must be above zero, or
    // a cut line would make no progress.
    if (line.size() > limit) {
        reader.carry.assign(line.substr(limit));
        line = line.substr(0, limit);
        return LineResult::line;
    }
    if (!skip_past_line_feed(reader, fd, line)) return LineResult::failed;
    return LineResult::line;
}

}  // namespace orvika
