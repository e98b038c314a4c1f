// What the stop handler saves of the channel table: async-signal-safe, it
// touches only what the output buffer noted after the last whole line.
#include <unistd.h>

#include "runtime/channel_table.hpp"
#include "runtime/run_handlers.hpp"
#include "core/write_all.hpp"

namespace orvika {

void save_whole_lines() noexcept {
    for (detail::Channel& channel : detail::table.channels) {
        if (channel.kind != detail::ChannelKind::file || channel.fd < 0 || !channel.written) continue;
        (void)write_all(channel.fd, channel.buffer, channel.whole_line_bytes);
        (void)::ftruncate(channel.fd, channel.whole_line_end);
    }
}

}  // namespace orvika
