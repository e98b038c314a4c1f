// Output to a file channel: lines collect in the channel's buffer, which goes
// out in pieces of its whole size. After every line the buffer notes how much
// of it forms whole lines, for the stop handler (stop_snapshot.cpp).
#include <algorithm>
#include <cerrno>
#include <string>

#include "runtime/channel_table.hpp"
#include "runtime/run_handlers.hpp"
#include "core/write_all.hpp"

namespace orvika::detail {

bool write_out_piece(const Channel& channel, int fd, std::size_t count) {
    if (channel.regular) return write_all(fd, channel.buffer, count);
    WaitOnOthers wait(fd);
    return write_all(fd, channel.buffer, count);
}

namespace {

void write_out(Channel& channel, const Place& place) {
    if (channel.buffered == 0) return;
    if (!write_out_piece(channel, channel.fd, channel.buffered)) {
        // The piece cannot be written: drop it, so the close that ends the run
        // does not meet the same failure and report it a second time.
        const int error = errno;
        channel.buffered = 0;
        channel.whole_line_bytes = 0;
        system_failure(channel, "write", error, place);
    }
    channel.written_end += static_cast<off_t>(channel.buffered);
    channel.buffered = 0;
    channel.whole_line_bytes = 0;
}

void append_output(Channel& channel, std::string_view bytes, const Place& place) {
    while (!bytes.empty()) {
        std::size_t room = output_buffer_size - channel.buffered;
        std::size_t part = bytes.size() < room ? bytes.size() : room;
        std::char_traits<char>::copy(channel.buffer + channel.buffered, bytes.data(), part);
        channel.buffered += part;
        bytes.remove_prefix(part);
        if (channel.buffered == output_buffer_size) write_out(channel, place);
    }
}

// Everything buffered now ends a line: what the stop handler may write out.
void note_whole_lines(Channel& channel) {
    channel.whole_line_bytes = channel.buffered;
    channel.whole_line_end = channel.written_end + static_cast<off_t>(channel.buffered);
}

// The usual case: the line and its end fit in the buffer with room to spare,
// so no piece goes out while it is written.
bool fits_whole(const Channel& channel, std::size_t n) {
    return n + 2 < output_buffer_size - channel.buffered;
}

// The n characters at the buffer's end become a line: its end follows, and only
// then does the stop handler count it, so it never sees a line half built.
void end_line_in_buffer(Channel& channel, std::size_t n) {
    channel.written = true;
    char* at = channel.buffer + channel.buffered;
    at[n] = '\r';
    at[n + 1] = '\n';
    channel.buffered += n + 2;
    note_whole_lines(channel);
}

}  // namespace

void write_file_line(Channel& channel, std::string_view line, const Place& place) {
    TableUpdate update;
    start_transfer(channel, ChannelState::writing, place);
    if (fits_whole(channel, line.size())) {
        std::char_traits<char>::copy(channel.buffer + channel.buffered, line.data(), line.size());
        end_line_in_buffer(channel, line.size());
        return;
    }
    channel.written = true;
    append_output(channel, line, place);
    append_output(channel, "\r\n", place);
    note_whole_lines(channel);
}

namespace {

// The next piece of a file's output straight from the caller's bytes, when
// nothing is buffered before it: the same write as the buffer would make.
void write_piece(Channel& channel, std::string_view piece, const Place& place) {
    if (!write_all(channel.fd, piece.data(), piece.size())) system_failure(channel, "write", errno, place);
    channel.written_end += static_cast<off_t>(piece.size());
}

}  // namespace

// The pieces that go out are those the lines one by one would make, with the
// bytes copied once at most: into the buffer up to its end, whole pieces
// straight from the lines, the rest into the buffer. A stop signal waits for
// the end, when every byte buffered ends a line.
void write_lines(LinePort& port, std::string_view bytes, const Place& place) {
    note_service_place(place);
    Channel& channel = channel_of(port, place);
    if (channel.kind != ChannelKind::file) {
        for (; !bytes.empty(); bytes.remove_prefix(bytes.find('\n') + 1))
            write_line(port, bytes.substr(0, bytes.find('\r')), place);
        return;
    }
    TableUpdate update;
    start_transfer(channel, ChannelState::writing, place);
    if (bytes.empty()) return;
    channel.written = true;
    if (channel.buffered != 0) {
        const std::size_t part = std::min(bytes.size(), output_buffer_size - channel.buffered);
        append_output(channel, bytes.substr(0, part), place);
        bytes.remove_prefix(part);
    }
    for (; bytes.size() >= output_buffer_size; bytes.remove_prefix(output_buffer_size))
        write_piece(channel, bytes.substr(0, output_buffer_size), place);
    append_output(channel, bytes, place);
    note_whole_lines(channel);
}

// Room for the next line right in the output buffer of a file, when the line
// and its end fit with room to spare: a line built there never has to be cut
// at the end of a piece. Otherwise null, and the line comes by write_line.
char* reserve_line(LinePort& port, std::size_t n, const Place& place) {
    note_service_place(place);
    Channel& channel = channel_of(port, place);
    if (channel.kind != ChannelKind::file) return nullptr;
    begin_transfer(channel, ChannelState::writing, place);
    return fits_whole(channel, n) ? channel.buffer + channel.buffered : nullptr;
}

// The line built in place joins the buffer only now.
void commit_line(LinePort& port, std::size_t n, const Place& place) {
    Channel& channel = channel_of(port, place);
    TableUpdate update;
    end_line_in_buffer(channel, n);
}

}  // namespace orvika::detail
