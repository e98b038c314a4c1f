// Each channel's line port: a line read or written goes to the standard
// stream or the file that the channel's kind names.
#include <cerrno>
#include <string>
#include <unistd.h>

#include "runtime/channel_table.hpp"
#include "runtime/run_handlers.hpp"
#include "core/write_all.hpp"

namespace orvika::detail {

// False means only that the input has ended. A failed read leaves through system_failure, which
// does not return, so callers have no third outcome to handle.
bool read_from(Channel& channel, int fd, std::string_view& line, std::size_t limit, const Place& place) {
    switch (next_line(channel.reader, fd, line, limit)) {
        case LineResult::line: return true;
        case LineResult::end: return false;
        case LineResult::failed: break;
    }
    system_failure(channel, "read", errno, place);
}

namespace {

int input_descriptor(const Channel& channel) {
    return channel.kind == ChannelKind::standard_input ? STDIN_FILENO : channel.fd;
}

// A long value that memory cannot hold: what the reader held is given up,
// so that the report can be made.
[[noreturn]] void no_memory_for_line(Channel& channel, const Place& place) {
    channel.reader.assembled = std::string();
    system_failure(channel, "read", ENOMEM, place);
}

bool read_piece(Channel& channel, LinePort& port, std::string_view& line, const Place& place) {
    LineResult got = LineResult::failed;
    try {
        got = next_piece(channel.reader, input_descriptor(channel), line, line_hold_bytes, port.line_goes_on);
    } catch (const std::bad_alloc&) {
        no_memory_for_line(channel, place);
    }
    switch (got) {
        case LineResult::line: return true;
        case LineResult::end: return false;
        case LineResult::failed: break;
    }
    system_failure(channel, "read", errno, place);
}

}  // namespace

bool read_line(LinePort& port, std::string_view& line, const Place& place) {
    note_service_place(place);
    Channel& channel = channel_of(port, place);
    switch (channel.kind) {
        case ChannelKind::standard_input: return read_piece(channel, port, line, place);
        case ChannelKind::standard_output:
        case ChannelKind::standard_error: permission_failure(channel, "read", place);
        case ChannelKind::file: break;
    }
    begin_transfer(channel, ChannelState::reading, place);
    return read_piece(channel, port, line, place);
}

// The same read of a line going on: no new transfer, so no new test.
bool read_more(LinePort& port, std::size_t keep, std::string_view& piece, const Place& place) {
    note_service_place(place);
    Channel& channel = channel_of(port, place);
    LineResult got = LineResult::failed;
    try {
        got = more_of_line(channel.reader, input_descriptor(channel), keep, piece, line_hold_bytes, port.line_goes_on);
    } catch (const std::bad_alloc&) {
        no_memory_for_line(channel, place);
    }
    if (got == LineResult::line) return true;
    system_failure(channel, "read", errno, place);
}

void write_line(LinePort& port, std::string_view line, const Place& place) {
    note_service_place(place);
    Channel& channel = channel_of(port, place);
    switch (channel.kind) {
        case ChannelKind::standard_output: write_console(line, place); return;
        case ChannelKind::standard_error: {
            // Standard error takes a line as it is shown, control character dropped.
            std::string text(line.empty() ? line : line.substr(1));
            // "0STOP" goes out as "STOP" and a line feed; an empty line becomes a line feed alone.
            text.push_back('\n');
            if (!write_all(STDERR_FILENO, text.data(), text.size())) system_failure(channel, "write", errno, place);
            return;
        }
        // Ends in a run-time error; returning here would fall through and treat standard input as
        // a file.
        case ChannelKind::standard_input: permission_failure(channel, "write", place);
        case ChannelKind::file: write_file_line(channel, line, place); return;
    }
}

}  // namespace orvika::detail
