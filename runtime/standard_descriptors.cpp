// Descriptors 0, 1 and 2 held before the run opens any file. A descriptor
// closed at the start gets /dev/null, opened for the access its stream is not
// used with, so that its transfers still fail as on a closed descriptor
// (the console input's read, say) while no file the run opens can take its
// number: a closed standard error must not make the report file the place
// the error reports go.
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "runtime/channel_table.hpp"

namespace orvika::detail {

void hold_standard_descriptors() noexcept {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, the ones below being held.
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            (void)::dup2(held, fd);
            (void)::close(held);
        }
    }
}

}  // namespace orvika::detail
