/*
 * Loops over write, moving past the bytes each call took, until none remain.
 */
#include "core/write_all.hpp"

#include <cerrno>
#include <unistd.h>

namespace orvika {

bool write_all(int fd, const char* bytes, std::size_t count) noexcept {
    while (count > 0) {
        ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            // Interrupted before any byte went, so bytes and count still hold.
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace orvika
