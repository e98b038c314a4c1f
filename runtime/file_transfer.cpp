// A bound file from its first transfer to its close: opened at the first
// transfer with the first access that succeeds (a file that is no regular
// file with the one access the transfer needs), tested for permission before
// every transfer, and at the close written out and cut after the last byte
// written since it was opened.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/channel_table.hpp"
#include "runtime/error_report.hpp"
#include "runtime/run_handlers.hpp"
#include "core/write_all.hpp"

namespace orvika::detail {
namespace {

// A FIFO, a terminal or a device, opened for reading and writing, would keep
// the other end of a pipe open in the program itself: it would never see the
// end of the input nor a reader that has gone. It is opened with the access
// of its use alone, which for a FIFO waits, as anywhere, for the other end.
int open_for_one_use(const char* path, ChannelState transfer) {
    const int access = transfer == ChannelState::reading ? O_RDONLY : O_WRONLY;
    WaitOnOthers wait(-1);
    int fd = -1;
    do fd = ::open(path, access | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int open_regular(const char* path, const Channel& channel) {
    int fd = -1;
    if (channel.may_write) fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = ::open(path, O_WRONLY | O_CLOEXEC);
    return fd;
}

void open_for_transfer(Channel& channel, ChannelState transfer, const Place& place) {
    if (channel.is_directory) {
        report_error(ErrorCode::directory_transfer, {.channel = unit_number(channel.unit)}, place);
    }
    const char* path = channel.system_name.c_str();
    // The open may not stand in for the permission test: what the mode bits
    // deny is denied as on any transfer.
    if (!channel.regular) test_permission(channel, transfer, place);
    const int fd = channel.regular ? open_regular(path, channel) : open_for_one_use(path, transfer);
    if (fd < 0) system_failure(channel, "open", errno, place);
    struct stat info {};
    if (::fstat(fd, &info) == 0) channel.regular = S_ISREG(info.st_mode);
    channel.fd = fd;
    channel.written = false;
    channel.written_end = 0;
    channel.whole_line_end = 0;
}

}  // namespace

void start_transfer(Channel& channel, ChannelState transfer, const Place& place) {
    if (channel.state == ChannelState::not_bound) {
        report_error(ErrorCode::system_error,
                     {.channel = unit_number(channel.unit), .text = "transfer", .sys_errno = EBADF}, place);
    }
    if (channel.state == ChannelState::bound) open_for_transfer(channel, transfer, place);
    test_permission(channel, transfer, place);
    channel.state = transfer;
}

void begin_transfer_anew(Channel& channel, ChannelState transfer, const Place& place) {
    TableUpdate update;
    start_transfer(channel, transfer, place);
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
    if (pending > 0 && !write_out_piece(channel, fd, pending)) system_failure(channel, "write", errno, place);
    channel.written_end += static_cast<off_t>(pending);
    struct stat info {};
    if (channel.written && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && channel.written_end < info.st_size) {
        if (::ftruncate(fd, channel.written_end) != 0) system_failure(channel, "ftruncate", errno, place);
    }
    if (::close(fd) != 0) system_failure(channel, "close", errno, place);
}

}  // namespace orvika::detail
