// Only in a build with ORVIKA_FUZZ_HOOK: the channel table back to its state
// before start_run, so one process can run input after input.
#ifdef ORVIKA_FUZZ_HOOK

#include <unistd.h>

#include "runtime/channel_table.hpp"
#include "runtime/fuzz_hook.hpp"
#include "runtime/run_state.hpp"

namespace orvika {

void reset_channels_for_fuzzing() {
    for (detail::Channel& channel : detail::table.channels) {
        if (channel.fd >= 0) ::close(channel.fd);
        channel.fd = -1;
        channel.state = detail::ChannelState::not_bound;
        channel.reader = LineReader{};
        channel.buffered = 0;
        channel.whole_line_bytes = 0;
        channel.written = false;
    }
    detail::table.console = ConsoleLines{};
    clear_exit_status();
}

}  // namespace orvika

#endif
