// Lines taken ahead of a file channel's read position (read_ahead.hpp): the
// channel's own line reader hands them out, so the lines read later come
// from the same bytes.
#include "runtime/read_ahead.hpp"

#include "runtime/channel_table.hpp"

namespace orvika {

using namespace detail;

std::uint64_t read_position(Unit unit) { return line_position(find_channel(unit).reader); }

bool read_lines_ahead(Unit unit, std::uint64_t from, std::size_t max_bytes, std::string& out) {
    Channel& channel = find_channel(unit);
    if (channel.kind != ChannelKind::file || channel.state != ChannelState::reading || channel.fd < 0 ||
        !permits(channel, ChannelState::reading))
        return false;
    return take_whole_lines(channel.reader, channel.fd, from, max_bytes, out) == LineResult::line;
}

void move_read_position(Unit unit, std::uint64_t to) { move_to(find_channel(unit).reader, to); }

}  // namespace orvika
