// What the stop handler saves of the channel table: async-signal-safe, it
// touches only what the output buffer noted after the last whole line.
#include <fcntl.h>
#include <unistd.h>

#include "runtime/channel_table.hpp"
#include "runtime/run_handlers.hpp"
#include "core/write_all.hpp"

namespace orvika {

void save_whole_lines(int left_alone) noexcept {
    for (detail::Channel& channel : detail::table.channels) {
        if (channel.kind != detail::ChannelKind::file || channel.fd < 0 || !channel.written) continue;
        if (channel.fd == left_alone) continue;
        if (!channel.regular) {
            // A pipe or a device gets what it takes now: the run must end even
            // when its reader has stopped. The descriptor is the run's own
            // (the channel opened the file), so nobody else sees the change.
            const int flags = ::fcntl(channel.fd, F_GETFL);
            if (flags != -1) (void)::fcntl(channel.fd, F_SETFL, flags | O_NONBLOCK);
            (void)write_all(channel.fd, channel.buffer, channel.whole_line_bytes);
            continue;
        }
        (void)write_all(channel.fd, channel.buffer, channel.whole_line_bytes);
        (void)::ftruncate(channel.fd, channel.whole_line_end);
    }
}

}  // namespace orvika
