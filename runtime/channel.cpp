#include "runtime/channel.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/console_lines.hpp"
#include "runtime/error_report.hpp"
#include "runtime/file_name.hpp"
#include "runtime/line_reader.hpp"
#include "runtime/run_state.hpp"
#include "runtime/run_handlers.hpp"
#include "runtime/write_all.hpp"

#ifdef ORVIKA_FUZZ_HOOK
#include "runtime/fuzz_hook.hpp"
#endif

namespace orvika {
namespace {

enum class ChannelState { not_bound, bound, reading, writing };
enum class ChannelKind { standard_input, standard_output, standard_error, file };

inline constexpr std::size_t output_buffer_size = 8192;

struct Channel {
    std::int32_t number;
    ChannelKind kind;
    LinePort port;
    ChannelState state = ChannelState::not_bound;
    std::string name{};       // trailing blanks removed, leading blanks kept
    std::string system_name{};  // as handed to the file system
    bool existed = false;
    bool is_directory = false;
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

bool read_line(LinePort& port, std::string_view& line, const Place& place);
void write_line(LinePort& port, std::string_view line, const Place& place);
char* reserve_line(LinePort& port, std::size_t n, const Place& place);
void commit_line(LinePort& port, std::size_t n, const Place& place);

// The runtime's one piece of global state: the channel table, the console's
// pending line end and the current directory asked for once.
struct ChannelTable {
    Channel channels[5] = {
        {0, ChannelKind::standard_error, {0, &read_line, &write_line, &reserve_line, &commit_line}},
        {2, ChannelKind::file, {2, &read_line, &write_line, &reserve_line, &commit_line}},
        {5, ChannelKind::standard_input, {5, &read_line, &write_line, &reserve_line, &commit_line}},
        {6, ChannelKind::standard_output, {6, &read_line, &write_line, &reserve_line, &commit_line}},
        {9, ChannelKind::file, {9, &read_line, &write_line, &reserve_line, &commit_line}},
    };
    ConsoleLines console;
    std::string console_bytes;  // reused for every console line
    std::string current_directory;
    bool current_directory_known = false;
};

ChannelTable table;

Channel* find_channel(std::int32_t number) {
    for (Channel& channel : table.channels) {
        if (channel.number == number) return &channel;
    }
    return nullptr;
}

[[noreturn]] void system_failure(const Channel& channel, const char* operation, int error, const Place& place) {
    report_error(ErrorCode::system_error, {.channel = channel.number, .text = operation, .sys_errno = error}, place);
}

[[noreturn]] void permission_failure(const Channel& channel, const char* access, const Place& place) {
    report_error(ErrorCode::permission_denied, {.channel = channel.number, .text = access}, place);
}

Channel& channel_of(const LinePort& port, const Place& place) {
    Channel* channel = find_channel(port.channel);
    if (channel == nullptr) {
        report_error(ErrorCode::system_error, {.channel = port.channel, .text = "channel", .sys_errno = EBADF},
                     place);
    }
    return *channel;
}

const std::string& current_directory() {
    if (!table.current_directory_known) {
        std::string directory(4096, '\0');
        while (::getcwd(directory.data(), directory.size()) == nullptr && errno == ERANGE) {
            directory.resize(directory.size() * 2);
        }
        directory.resize(std::char_traits<char>::length(directory.c_str()));
        table.current_directory = std::move(directory);
        table.current_directory_known = true;
    }
    return table.current_directory;
}

// Read and write permission for the calling user's class, from the mode bits
// alone, the superuser included: a file without a write bit is read-only.
void note_permissions(Channel& channel, const struct stat& info) {
    mode_t read_bit = S_IROTH;
    mode_t write_bit = S_IWOTH;
    if (info.st_uid == ::geteuid()) {
        read_bit = S_IRUSR;
        write_bit = S_IWUSR;
    } else {
        bool in_group = info.st_gid == ::getegid();
        gid_t groups[256];
        int count = ::getgroups(256, groups);
        for (int i = 0; i < count && !in_group; ++i) in_group = groups[i] == info.st_gid;
        if (in_group) {
            read_bit = S_IRGRP;
            write_bit = S_IWGRP;
        }
    }
    channel.is_directory = S_ISDIR(info.st_mode);
    channel.may_read = (info.st_mode & read_bit) != 0;
    channel.may_write = (info.st_mode & write_bit) != 0;
}

void write_out(Channel& channel, const Place& place) {
    if (channel.buffered == 0) return;
    if (!write_all(channel.fd, channel.buffer, channel.buffered)) {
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

void close_channel(Channel& channel, const Place& place) {
    TableUpdate update;
    // The binding is dropped before anything can fail, so a failure reported
    // from here does not meet this channel again while the run closes.
    ChannelState state = channel.state;
    int fd = channel.fd;
    channel.state = ChannelState::not_bound;
    channel.fd = -1;
    channel.reader = LineReader{};
    if (state == ChannelState::bound || fd < 0) {
        channel.buffered = 0;
        return;
    }
    std::size_t pending = channel.buffered;
    channel.buffered = 0;
    channel.whole_line_bytes = 0;
    if (pending > 0 && !write_all(fd, channel.buffer, pending)) system_failure(channel, "write", errno, place);
    channel.written_end += static_cast<off_t>(pending);
    struct stat info {};
    if (channel.written && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && channel.written_end < info.st_size) {
        if (::ftruncate(fd, channel.written_end) != 0) system_failure(channel, "ftruncate", errno, place);
    }
    if (::close(fd) != 0) system_failure(channel, "close", errno, place);
}

void open_for_transfer(Channel& channel, const Place& place) {
    if (channel.is_directory) {
        report_error(ErrorCode::directory_transfer, {.channel = channel.number}, place);
    }
    const char* path = channel.system_name.c_str();
    int fd = -1;
    if (channel.may_write) fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) system_failure(channel, "open", errno, place);
    channel.fd = fd;
    channel.written = false;
    channel.written_end = 0;
    channel.whole_line_end = 0;
}

void start_transfer(Channel& channel, ChannelState transfer, const Place& place) {
    if (channel.state == ChannelState::not_bound) {
        report_error(ErrorCode::system_error, {.channel = channel.number, .text = "transfer", .sys_errno = EBADF},
                     place);
    }
    if (channel.state == ChannelState::bound) open_for_transfer(channel, place);
    if (transfer == ChannelState::writing && !channel.may_write) permission_failure(channel, "write", place);
    if (transfer == ChannelState::reading && !channel.may_read) permission_failure(channel, "read", place);
    channel.state = transfer;
}

// Every transfer is checked; only the first of a kind can change the table
// (it may open the file), so only that one holds off a stop signal.
void begin_transfer(Channel& channel, ChannelState transfer, const Place& place) {
    const bool allowed = transfer == ChannelState::reading ? channel.may_read : channel.may_write;
    if (channel.state == transfer && allowed) return;
    TableUpdate update;
    start_transfer(channel, transfer, place);
}

bool read_from(Channel& channel, int fd, std::string_view& line, std::size_t limit, const Place& place) {
    switch (next_line(channel.reader, fd, line, limit)) {
        case LineResult::line: return true;
        case LineResult::end: return false;
        case LineResult::failed: break;
    }
    system_failure(channel, "read", errno, place);
}

bool read_line(LinePort& port, std::string_view& line, const Place& place) {
    note_service_place(place);
    Channel& channel = channel_of(port, place);
    switch (channel.kind) {
        case ChannelKind::standard_input:
            return read_from(channel, STDIN_FILENO, line, std::numeric_limits<std::size_t>::max(), place);
        case ChannelKind::standard_output:
        case ChannelKind::standard_error: permission_failure(channel, "read", place);
        case ChannelKind::file: break;
    }
    begin_transfer(channel, ChannelState::reading, place);
    return read_from(channel, channel.fd, line, std::numeric_limits<std::size_t>::max(), place);
}

void write_console(std::string_view line, const Place& place) {
    table.console_bytes.clear();
    console_line_bytes(table.console, line, table.console_bytes);
    if (!write_all(STDOUT_FILENO, table.console_bytes.data(), table.console_bytes.size())) {
        // A console that cannot be written is owed no line end: the end of the
        // run must not meet the same failure and report it a second time.
        const int error = errno;
        table.console.line_end_pending = false;
        system_failure(*find_channel(unit_number(Unit::standard_output)), "write", error, place);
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

void write_line(LinePort& port, std::string_view line, const Place& place) {
    note_service_place(place);
    Channel& channel = channel_of(port, place);
    switch (channel.kind) {
        case ChannelKind::standard_output: write_console(line, place); return;
        case ChannelKind::standard_error: {
            // Standard error takes a line as it is shown, control character dropped.
            std::string text(line.empty() ? line : line.substr(1));
            text.push_back('\n');
            if (!write_all(STDERR_FILENO, text.data(), text.size())) system_failure(channel, "write", errno, place);
            return;
        }
        case ChannelKind::standard_input: permission_failure(channel, "write", place);
        case ChannelKind::file: write_file_line(channel, line, place); return;
    }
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

// Asks on the console until a usable name is typed; standard input ending
// here ends the run rather than asking for ever.
std::string prompt_file_name(std::int32_t number, const Place& place) {
    Channel& input = *find_channel(unit_number(Unit::standard_input));
    std::string unit = "  UNIT " + std::to_string(number) + ":";
    for (;;) {
        write_console(" Please enter file name", place);
        write_console(unit, place);
        std::string_view reply;
        if (!read_from(input, STDIN_FILENO, reply, 255, place)) {
            report_error(ErrorCode::end_of_file, {.channel = unit_number(Unit::standard_input)}, place);
        }
        CheckedName checked = check_file_name(reply);
        if (checked.result == NameCheck::name) return std::string(checked.name);
    }
}

void bind_file(Channel& channel, std::string name, const Place& place) {
    TableUpdate update;
    if (channel.state != ChannelState::not_bound && same_file(name, channel.name, current_directory())) return;
    if (channel.state != ChannelState::not_bound) close_channel(channel, place);
    channel.kind = ChannelKind::file;
    channel.name = std::move(name);
    channel.system_name = orvika::system_name(channel.name);
    const char* path = channel.system_name.c_str();
    struct stat info {};
    channel.existed = ::stat(path, &info) == 0;
    if (!channel.existed) {
        if (errno != ENOENT) system_failure(channel, "stat", errno, place);
        int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) system_failure(channel, "open", errno, place);
        bool fstat_ok = ::fstat(fd, &info) == 0;
        int fstat_errno = errno;
        if (::close(fd) != 0) system_failure(channel, "close", errno, place);
        if (!fstat_ok) system_failure(channel, "fstat", fstat_errno, place);
    }
    note_permissions(channel, info);
    channel.reader = LineReader{};
    channel.buffered = 0;
    channel.whole_line_bytes = 0;
    channel.state = ChannelState::bound;
}

}  // namespace

void start_run() {
    install_run_handlers();
}

LinePort& channel_port(Unit unit) {
    const std::int32_t number = unit_number(unit);
    Channel* channel = find_channel(number);
    if (channel == nullptr) {
        report_error(ErrorCode::system_error, {.channel = number, .text = "channel", .sys_errno = EBADF},
                     {"in the run-time services, finding a channel"});
    }
    return channel->port;
}

void connect_channel(Unit unit, const Text80& name, const Place& place) {
    const std::int32_t number = unit_number(unit);
    note_service_place(place);
    Channel* channel = find_channel(number);
    if (channel == nullptr) {
        report_error(ErrorCode::invalid_file_name, {.channel = number}, place);
    }
    CheckedName checked = check_file_name(std::string_view(name.data(), name.size()));
    if (checked.result == NameCheck::invalid) {
        report_error(ErrorCode::invalid_file_name, {.channel = number}, place);
    }
    std::string chosen =
        checked.result == NameCheck::name ? std::string(checked.name) : prompt_file_name(number, place);
    bind_file(*channel, std::move(chosen), place);
}

void close_all_channels() {
    const Place closing{"in the run-time services, closing the channels at the end of the run"};
    for (Channel& channel : table.channels) {
        if (channel.kind == ChannelKind::file) close_channel(channel, closing);
        if (channel.kind == ChannelKind::standard_output) {
            std::fflush(stdout);
            std::string_view end = console_run_end(table.console);
            if (!write_all(STDOUT_FILENO, end.data(), end.size())) system_failure(channel, "write", errno, closing);
        }
    }
    // Standard error last: nothing to release, only what stdio may hold.
    std::fflush(stderr);
}

void save_whole_lines() noexcept {
    for (Channel& channel : table.channels) {
        if (channel.kind != ChannelKind::file || channel.fd < 0 || !channel.written) continue;
        (void)write_all(channel.fd, channel.buffer, channel.whole_line_bytes);
        (void)::ftruncate(channel.fd, channel.whole_line_end);
    }
}

void write_console_run_end() noexcept {
    if (table.console.line_end_pending) {
        table.console.line_end_pending = false;
        (void)write_all(STDOUT_FILENO, "\n", 1);
    }
}

#ifdef ORVIKA_FUZZ_HOOK
void reset_channels_for_fuzzing() {
    for (Channel& channel : table.channels) {
        if (channel.fd >= 0) ::close(channel.fd);
        channel.fd = -1;
        channel.state = ChannelState::not_bound;
        channel.reader = LineReader{};
        channel.buffered = 0;
        channel.whole_line_bytes = 0;
        channel.written = false;
    }
    table.console = ConsoleLines{};
    clear_exit_status();
}
#endif

}  // namespace orvika
