// Lines taken ahead of a file channel's read position (read_ahead.hpp): the
// channel's own line reader hands them out, so the lines read later come
// from the same bytes.
#include "runtime/read_ahead.hpp"

#include <sys/stat.h>

#include "runtime/channel_table.hpp"

namespace orvika {

using namespace detail;

namespace {

// Reads ahead see the bytes the reads would see only in a regular file that
// no channel writes: a pipe or a terminal would give up bytes meant for
// later (the console's replies, say), and a file that is also the report
// changes under the reads as the report goes out.
bool fit_to_read_ahead(const Channel& input) {
    struct stat in;
    if (::fstat(input.fd, &in) != 0 || !S_ISREG(in.st_mode)) return false;
    for (const Channel& other : table.channels) {
        if (&other == &input || other.kind != ChannelKind::file || other.fd < 0) continue;
        struct stat out;
        if (::fstat(other.fd, &out) != 0 || (out.st_dev == in.st_dev && out.st_ino == in.st_ino)) return false;
    }
    return true;
}

}  // namespace

std::uint64_t read_position(Unit unit) { return line_position(find_channel(unit).reader); }

bool read_lines_ahead(Unit unit, std::uint64_t from, std::size_t max_bytes, std::string& out) {
    Channel& channel = find_channel(unit);
    if (channel.kind != ChannelKind::file || channel.state != ChannelState::reading || channel.fd < 0 ||
        !permits(channel, ChannelState::reading) || !fit_to_read_ahead(channel))
        return false;
    return take_whole_lines(channel.reader, channel.fd, from, max_bytes, out) == LineResult::line;
}

void move_read_position(Unit unit, std::uint64_t to) { move_to(find_channel(unit).reader, to); }

std::uint64_t port_read_position(LinePort& port) { return read_position(Unit{port.channel}); }

bool port_read_lines_ahead(LinePort& port, std::uint64_t from, std::size_t max_bytes, std::string& out) {
    return read_lines_ahead(Unit{port.channel}, from, max_bytes, out);
}

void port_move_read_position(LinePort& port, std::uint64_t to) { move_read_position(Unit{port.channel}, to); }

}  // namespace orvika
