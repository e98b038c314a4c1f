#pragma once
// Private to the channel services: the channel table and what its parts share.
// channel.hpp is the interface; nothing outside runtime/ includes this.
//
// The parts, one file each: the table and the end of the run (channel_table),
// each channel's line port (channel_lines), output buffering with its
// whole-line bookkeeping (output_buffer), the console line discipline
// (console_channel), binding (file_binding), a bound file from its first
// transfer to its close (file_transfer), the permission test
// (permission_test), the stop handler's snapshot (stop_snapshot), the
// prompt for a blank name (prompt_file_name) and the standard descriptors
// held at the start (standard_descriptors).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

#include "runtime/console_lines.hpp"
#include <orvika/line_port.hpp>
#include "core/line_reader.hpp"
#include <orvika/place.hpp>
#include <orvika/unit.hpp>

namespace orvika::detail {

enum class ChannelState { not_bound, bound, reading, writing };
enum class ChannelKind { standard_input, standard_output, standard_error, file };

inline constexpr std::size_t output_buffer_size = 8192;

struct Channel {
    Unit unit;
    ChannelKind kind;
    LinePort port;
    ChannelState state = ChannelState::not_bound;
    std::string name{};       // trailing blanks removed, leading blanks kept
    std::string system_name{};  // as handed to the file system
    bool existed = false;
    bool is_directory = false;
    // A regular file, as binding found it and then as opened: anything else
    // (a FIFO, a terminal, a device) is opened for its one use alone and may
    // make a transfer wait on another process.
    bool regular = false;
    bool may_read = false;
    bool may_write = false;
    int fd = -1;
    bool written = false;     // written since the file was opened
    off_t written_end = 0;    // just past the last byte that reached the file
    LineReader reader{};
    char buffer[output_buffer_size] = {};
    std::size_t buffered = 0;
    // For the stop handler: the buffer's leading bytes that form whole lines,
    // and the file offset at which the last whole line ends.
    std::size_t whole_line_bytes = 0;
    off_t whole_line_end = 0;
};

// The runtime's one piece of global state: the channel table, the console's
// pending line end and the current directory asked for once.
struct ChannelTable {
    Channel channels[5];
    ConsoleLines console{};
    std::string console_bytes{};  // reused for every console line
    std::string current_directory{};
    bool current_directory_known = false;
};

extern ChannelTable table;

// channel_table.cpp: finding a channel, and the reports of its failures.
inline Channel* find_channel(std::int32_t number) {
    for (Channel& channel : table.channels) {
        if (unit_number(channel.unit) == number) return &channel;
    }
    return nullptr;
}
inline Channel& find_channel(Unit unit) { return *find_channel(unit_number(unit)); }
[[noreturn]] void no_such_channel(std::int32_t number, const Place& place);
inline Channel& channel_of(const LinePort& port, const Place& place) {
    Channel* channel = find_channel(port.channel);
    if (channel == nullptr) no_such_channel(port.channel, place);
    return *channel;
}
[[noreturn]] void system_failure(const Channel& channel, const char* operation, int error, const Place& place);
[[noreturn]] void permission_failure(const Channel& channel, const char* access, const Place& place);

// channel_lines.cpp: the line port every channel of the table shares.
bool read_line(LinePort& port, std::string_view& line, const Place& place);
void write_line(LinePort& port, std::string_view line, const Place& place);
// The next line of `fd` for `channel`, at most `limit` characters of it; false
// at the end of the input.
bool read_from(Channel& channel, int fd, std::string_view& line, std::size_t limit, const Place& place);

// output_buffer.cpp: lines into the buffer, pieces out of it.
char* reserve_line(LinePort& port, std::size_t n, const Place& place);
void commit_line(LinePort& port, std::size_t n, const Place& place);
void write_file_line(Channel& channel, std::string_view line, const Place& place);
// A piece of the channel's output to `fd`, false when the system refuses it.
// A file that is no regular file may make the write wait on its reader, and
// a stop signal then acts at once: the pieces written stand.
bool write_out_piece(const Channel& channel, int fd, const char* bytes, std::size_t count);
// Lines each ended with CR LF, as that many write_line calls would write them.
void write_lines(LinePort& port, std::string_view bytes, const Place& place);

// console_channel.cpp: one line on the console, and its end at the run's end.
void write_console(std::string_view line, const Place& place);
void end_console(const Place& place);

// permission_test.cpp: the mode bits noted at binding decide every transfer.
void note_permissions(Channel& channel, const struct stat& info);
inline bool permits(const Channel& channel, ChannelState transfer) {
    return transfer == ChannelState::reading ? channel.may_read : channel.may_write;
}
void test_permission(const Channel& channel, ChannelState transfer, const Place& place);

// file_transfer.cpp. A transfer of the kind already under way passes straight
// on when it is allowed; only the first of a kind can change the table (it may
// open the file), so only that one goes the long way and holds off a stop.
void start_transfer(Channel& channel, ChannelState transfer, const Place& place);
void begin_transfer_anew(Channel& channel, ChannelState transfer, const Place& place);
inline void begin_transfer(Channel& channel, ChannelState transfer, const Place& place) {
    if (channel.state == transfer && permits(channel, transfer)) return;
    begin_transfer_anew(channel, transfer, place);
}
void close_channel(Channel& channel, const Place& place);

// standard_descriptors.cpp: descriptors 0, 1 and 2 held before any file is opened.
void hold_standard_descriptors() noexcept;

// prompt_file_name.cpp: the console dialogue for a blank name.
std::string prompt_file_name(Unit unit, const Place& place);

}  // namespace orvika::detail
