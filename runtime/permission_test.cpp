// The permission test: read and write permission noted from the mode bits at
// binding, and tested before every transfer.
#include <unistd.h>

#include "runtime/channel_table.hpp"

namespace orvika::detail {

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
    channel.regular = S_ISREG(info.st_mode);
    channel.may_read = (info.st_mode & read_bit) != 0;
    channel.may_write = (info.st_mode & write_bit) != 0;
}

void test_permission(const Channel& channel, ChannelState transfer, const Place& place) {
    if (transfer == ChannelState::writing && !channel.may_write) permission_failure(channel, "write", place);
    if (transfer == ChannelState::reading && !channel.may_read) permission_failure(channel, "read", place);
}

}  // namespace orvika::detail
