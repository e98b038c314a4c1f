// The channel table, the public calls that find a channel in it, and the end
// of the run that closes them all.
#include "runtime/channel.hpp"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "core/line_read_ahead.hpp"
#include "runtime/channel_table.hpp"
#include "runtime/error_report.hpp"
#include "runtime/read_ahead.hpp"
#include "runtime/run_handlers.hpp"

namespace orvika {
namespace detail {
namespace {

constexpr LineReadAhead channel_lines_ahead{&port_read_position, &port_read_lines_ahead, &port_move_read_position};

constexpr LinePort port_of(Unit unit) {
    return {unit_number(unit), &read_line,   &write_line, &reserve_line, &commit_line, &channel_lines_ahead,
            &write_lines,      &read_more};
}

Channel channel_for(Unit unit, ChannelKind kind) { return {unit, kind, port_of(unit)}; }

}  // namespace

// In ascending unit number: the order in which the end of the run closes them.
ChannelTable table{{
    channel_for(Unit::standard_error, ChannelKind::standard_error),
    channel_for(Unit::scenario_file, ChannelKind::file),
    channel_for(Unit::standard_input, ChannelKind::standard_input),
    channel_for(Unit::standard_output, ChannelKind::standard_output),
    channel_for(Unit::report_file, ChannelKind::file),
}};

void no_such_channel(std::int32_t number, const Place& place) {
    report_error(ErrorCode::system_error, {.channel = number, .text = "channel", .sys_errno = EBADF}, place);
}

void system_failure(const Channel& channel, const char* operation, int error, const Place& place) {
    report_error(ErrorCode::system_error,
                 {.channel = unit_number(channel.unit), .text = operation, .sys_errno = error}, place);
}

void permission_failure(const Channel& channel, const char* access, const Place& place) {
    report_error(ErrorCode::permission_denied, {.channel = unit_number(channel.unit), .text = access}, place);
}

}  // namespace detail

using namespace detail;

void start_run() {
    hold_standard_descriptors();
    install_run_handlers();
}

LinePort& channel_port(Unit unit) {
    Channel* channel = find_channel(unit_number(unit));
    if (channel == nullptr) no_such_channel(unit_number(unit), {"in the run-time services, finding a channel"});
    return channel->port;
}

void close_all_channels() {
    const Place closing{"in the run-time services, closing the channels at the end of the run"};
    for (Channel& channel : table.channels) {
        if (channel.kind == ChannelKind::file) close_channel(channel, closing);
        if (channel.kind == ChannelKind::standard_output) end_console(closing);
    }
    // Standard error last: nothing to release, only what stdio may hold.
    std::fflush(stderr);
}

}  // namespace orvika
