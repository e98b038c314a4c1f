#include "tool_io/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orvika::tool_io {

void reserve_standard_descriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() returns the lowest free number, which is this one.
        const int taken = ::open("/dev/null", O_RDONLY);
        if (taken >= 0 && taken != fd) ::close(taken);
    }
}

}  // namespace orvika::tool_io
