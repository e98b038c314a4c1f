#include "core/line_reader.hpp"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace orvika {
namespace {

// False on a failed read; an empty block with source_done means the end.
bool fill(LineReader& reader, int fd) {
    if (!reader.block) {
        reader.block = std::make_unique<char[]>(line_block_size);
        reader.capacity = line_block_size;
    }
    reader.base += reader.end;
    reader.begin = 0;
    reader.end = 0;
    reader.end_ahead = no_end_ahead;
    if (reader.deferred_error != 0) {
        errno = reader.deferred_error;
        return false;
    }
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

// Eight bytes a step: after an xor with CR (or LF) in every byte, a byte that
// held it is zero, and the zero-byte test flags it. A borrow can flag a byte
// after a zero one, never before it, so the first flag is exact.
std::uint64_t cr_or_lf_flags(std::uint64_t word) noexcept {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::uint64_t cr = word ^ (ones * '\r');
    std::uint64_t lf = word ^ (ones * '\n');
    return (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
}

std::size_t find_line_stop(const LineReader& reader) {
    const char* block = reader.block.get();
    std::size_t i = reader.begin;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= reader.end; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, block + i, 8);
            if (std::uint64_t flags = cr_or_lf_flags(word); flags != 0)
                return i + static_cast<std::size_t>(std::countr_zero(flags) / 8);
        }
    }
    for (; i < reader.end; ++i) {
        char c = block[i];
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
        if (line.data() != reader.assembled.data()) {
            reader.assembled.assign(line);
            line = reader.assembled;
        }
        if (!fill(reader, fd)) return false;
    }
}

// The usual line: it lies whole in the block, ended there by LF or CR LF, and
// nothing of an earlier line is carried. The view then points into the block
// and the general steps below have nothing to add.
bool take_line_in_block(LineReader& reader, std::string_view& line, std::size_t limit) {
    if (reader.begin == reader.end || !reader.carry.empty()) return false;
    const std::size_t stop = find_line_stop(reader);
    std::size_t after = stop;
    if (after < reader.end && reader.block[after] == '\r') ++after;
    if (after >= reader.end || reader.block[after] != '\n' || stop - reader.begin > limit) return false;
    line = std::string_view(reader.block.get() + reader.begin, stop - reader.begin);
    reader.begin = after + 1;
    return true;
}

// Makes room after the end of the block for a block's worth of input,
// keeping the bytes from the position on. They move to the front only when
// that leaves the block at most half full, and the block grows otherwise, so
// each byte taken ahead is moved about once at most.
void make_room(LineReader& reader) {
    if (reader.block && reader.end + line_block_size <= reader.capacity) return;
    const std::size_t kept = reader.end - reader.begin;
    const std::size_t needed = 2 * (kept + line_block_size);
    if (!reader.block || needed > reader.capacity) {
        std::size_t capacity = reader.capacity == 0 ? line_block_size : reader.capacity;
        while (needed > capacity) capacity *= 2;
        auto grown = std::make_unique<char[]>(capacity);
        if (kept != 0) std::memcpy(grown.get(), reader.block.get() + reader.begin, kept);
        reader.block = std::move(grown);
        reader.capacity = capacity;
    } else if (kept != 0) {
        std::memmove(reader.block.get(), reader.block.get() + reader.begin, kept);
    }
    reader.base += reader.begin;
    reader.begin = 0;
    reader.end = kept;
}

// Whether the bytes read so far end inside a line, with no line end.
bool ends_inside_a_line(const LineReader& reader) {
    return reader.end != 0 && reader.block[reader.end - 1] != '\n';
}

// Reads more input after the end of the block; false when none came (the end
// of the input for now, noted in end_ahead, or a failure kept for the
// position to meet).
bool read_more(LineReader& reader, int fd) {
    if (reader.source_done || reader.deferred_error != 0) return false;
    make_room(reader);
    for (;;) {
        ssize_t got = ::read(fd, reader.block.get() + reader.end, reader.capacity - reader.end);
        if (got < 0) {
            if (errno == EINTR) continue;
            reader.deferred_error = errno;
            return false;
        }
        if (got == 0) {
            reader.end_ahead = reader.base + reader.end;
            return false;
        }
        reader.end += static_cast<std::size_t>(got);
        reader.end_ahead = no_end_ahead;
        return true;
    }
}

const char* last_line_feed(const char* first, const char* last) {
    while (last != first) {
        if (*--last == '\n') return last;
    }
    return nullptr;
}

}  // namespace

LineResult take_whole_lines(LineReader& reader, int fd, std::uint64_t from, std::size_t max_bytes,
                            std::string& out) {
    if (reader.at_end || !reader.carry.empty() || from < line_position(reader)) return LineResult::end;
    // After a last line without a line end, handed out already: the reads
    // over it would have met the end there and kept it.
    if (from == reader.end_ahead && ends_inside_a_line(reader)) return LineResult::end;
    for (;;) {
        const std::uint64_t offset = from - reader.base;
        if (offset > reader.end) return LineResult::end;
        const std::size_t at = static_cast<std::size_t>(offset);
        const char* first = reader.block.get() + at;
        const std::size_t available = reader.end - at;
        if (const char* stop = last_line_feed(first, first + (available < max_bytes ? available : max_bytes))) {
            out.append(first, static_cast<std::size_t>(stop + 1 - first));
            return LineResult::line;
        }
        // A first line longer than max_bytes is left to next_line, and
        // nothing past max_bytes is read for it.
        if (available >= max_bytes) return LineResult::end;
        // Reading more may move the block's bytes: `first` is taken anew.
        if (!read_more(reader, fd)) {
            if (reader.deferred_error != 0 || reader.end_ahead != reader.base + reader.end || available == 0)
                return LineResult::end;
            out.append(reader.block.get() + (from - reader.base), available);  // the last line, no line end
            return LineResult::line;
        }
    }
}

void move_to(LineReader& reader, std::uint64_t to) {
    reader.begin = static_cast<std::size_t>(to - reader.base);
    if (to == reader.end_ahead && ends_inside_a_line(reader)) reader.source_done = true;
}

LineResult next_line(LineReader& reader, int fd, std::string_view& line, std::size_t limit) {
    if (reader.at_end) return LineResult::end;
    if (take_line_in_block(reader, line, limit)) return LineResult::line;
    bool assembling = !reader.carry.empty();
    reader.assembled.clear();
    if (assembling) reader.assembled.swap(reader.carry);
    for (;;) {
        if (reader.begin == reader.end) {
            if (!fill(reader, fd)) return LineResult::failed;
            if (reader.end == 0) {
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
    if (line.size() > limit) {
        reader.carry.assign(line.substr(limit));
        line = line.substr(0, limit);
        return LineResult::line;
    }
    if (!skip_past_line_feed(reader, fd, line)) return LineResult::failed;
    return LineResult::line;
}

}  // namespace orvika
