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

// Moves past the next LF; what lies between a CR and that LF is dropped,
// block by block, so that nothing of it is held.
bool skip_past_line_feed(LineReader& reader, int fd) {
    for (;;) {
        if (const void* lf = std::memchr(reader.block.get() + reader.begin, '\n', reader.end - reader.begin)) {
            reader.begin = static_cast<std::size_t>(static_cast<const char*>(lf) - reader.block.get()) + 1;
            return true;
        }
        if (reader.source_done) {
            reader.begin = reader.end;
            return true;
        }
        if (!fill(reader, fd)) return false;
    }
}

// The usual line: it lies whole in the block, ended there by LF or CR LF, and
// the position is at its start. The view then points into the block and the
// general steps below have nothing to add.
bool take_line_in_block(LineReader& reader, std::string_view& line, std::size_t limit) {
    if (reader.begin == reader.end || reader.rest != LineRest::none) return false;
    const std::size_t stop = find_line_stop(reader);
    std::size_t after = stop;
    if (after < reader.end && reader.block[after] == '\r') ++after;
    if (after >= reader.end || reader.block[after] != '\n' || stop - reader.begin > limit) return false;
    line = std::string_view(reader.block.get() + reader.begin, stop - reader.begin);
    reader.begin = after + 1;
    return true;
}

enum class Gathered { line_ended, goes_on, failed };

// Appends the line's content from the position to `out` until the content
// ends (the position then moves to the next line) or `out` holds `most`
// bytes with more to come (the position stays inside the line). The end of
// the input ends the line.
Gathered gather(LineReader& reader, int fd, std::string& out, std::size_t most) {
    for (;;) {
        if (reader.begin == reader.end) {
            if (!fill(reader, fd)) return Gathered::failed;
            if (reader.end == 0) return Gathered::line_ended;
        }
        const std::size_t stop = find_line_stop(reader);
        const std::size_t count = stop - reader.begin;
        const std::size_t room = most - out.size();
        if (count > room) {
            out.append(reader.block.get() + reader.begin, room);
            reader.begin += room;
            return Gathered::goes_on;
        }
        out.append(reader.block.get() + reader.begin, count);
        reader.begin = stop;
        if (stop < reader.end) return skip_past_line_feed(reader, fd) ? Gathered::line_ended : Gathered::failed;
    }
}

// The next line's first `most` bytes into `assembled`, after the rest of the
// line before is passed over (or taken as this line's start); `rest` is what
// becomes of this one's rest when it goes on.
LineResult first_piece(LineReader& reader, int fd, std::string_view& piece, std::size_t most, LineRest rest,
                       bool& goes_on) {
    goes_on = false;
    if (reader.at_end) return LineResult::end;
    if (reader.rest == LineRest::passed_over && !skip_past_line_feed(reader, fd)) return LineResult::failed;
    const bool continued = reader.rest == LineRest::next_line;
    reader.rest = LineRest::none;
    if (take_line_in_block(reader, piece, most)) return LineResult::line;
    reader.assembled.clear();
    // A line cut at a limit goes on with at least one byte; any other line
    // starts only where the input has a byte.
    if (!continued && reader.begin == reader.end) {
        if (!fill(reader, fd)) return LineResult::failed;
        if (reader.end == 0) {
            reader.at_end = true;
            return LineResult::end;
        }
    }
    const Gathered g = gather(reader, fd, reader.assembled, most);
    if (g == Gathered::failed) return LineResult::failed;
    piece = reader.assembled;
    goes_on = g == Gathered::goes_on;
    if (goes_on) reader.rest = rest;
    return LineResult::line;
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
    if (reader.at_end || reader.rest != LineRest::none || from < line_position(reader)) return LineResult::end;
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
    bool goes_on = false;
    return first_piece(reader, fd, line, limit, LineRest::next_line, goes_on);
}

LineResult next_piece(LineReader& reader, int fd, std::string_view& piece, std::size_t hold, bool& goes_on) {
    return first_piece(reader, fd, piece, hold, LineRest::passed_over, goes_on);
}

LineResult more_of_line(LineReader& reader, int fd, std::size_t keep, std::string_view& piece, std::size_t hold,
                        bool& goes_on) {
    // A piece that goes on is the assembled one: a view is a whole line.
    std::string& held = reader.assembled;
    held.erase(0, held.size() - (keep < held.size() ? keep : held.size()));
    reader.rest = LineRest::none;
    const Gathered g = gather(reader, fd, held, held.size() + hold);
    if (g == Gathered::failed) return LineResult::failed;
    piece = held;
    goes_on = g == Gathered::goes_on;
    if (goes_on) reader.rest = LineRest::passed_over;
    return LineResult::line;
}

}  // namespace orvika
