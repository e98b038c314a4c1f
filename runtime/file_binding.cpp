// Binding a channel to a named file: a name the channel is bound to already
// changes nothing, another closes the old file; a missing file is created now
// and released at once; nothing is opened for transfers yet. A report that
// would be the very file the scenario channel reads is refused.
#include "runtime/channel.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/channel_table.hpp"
#include "runtime/error_report.hpp"
#include "runtime/file_name.hpp"
#include "runtime/run_handlers.hpp"

namespace orvika {
namespace detail {
namespace {

// Asked for once, at the first use, and kept for the run.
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

// The regular file a bound channel stands for: its descriptor's once opened,
// what its name leads to (links followed) before.
bool regular_file_of(const Channel& channel, struct stat& info) {
    if (channel.kind != ChannelKind::file || channel.state == ChannelState::not_bound) return false;
    const int got = channel.fd >= 0 ? ::fstat(channel.fd, &info) : ::stat(channel.system_name.c_str(), &info);
    return got == 0 && S_ISREG(info.st_mode);
}

// Lines written to the file being read would come back as records ahead of
// the reads, and a report that reproduces its records grows without end: so
// a report on the scenario file, under any of its names, ends the run before
// a byte of it is written, and the file stays as it was. A device, a FIFO or
// a terminal named for both is left alone: what is written there is not read
// back from the same bytes.
void refuse_report_read_as_input(const Channel& report, const Place& place) {
    struct stat written {};
    struct stat read {};
    if (!regular_file_of(report, written) || !regular_file_of(find_channel(Unit::scenario_file), read)) return;
    if (written.st_dev == read.st_dev && written.st_ino == read.st_ino) {
        report_error(ErrorCode::report_is_input, {.channel = unit_number(report.unit)}, place);
    }
}

}  // namespace
}  // namespace detail

void connect_channel(Unit unit, const Text80& name, const Place& place) {
    using namespace detail;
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
    std::string chosen = checked.result == NameCheck::name ? std::string(checked.name) : prompt_file_name(unit, place);
    bind_file(*channel, std::move(chosen), place);
    if (unit == Unit::report_file) refuse_report_read_as_input(*channel, place);
}

}  // namespace orvika
