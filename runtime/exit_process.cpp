#include "runtime/exit_process.hpp"

#include <unistd.h>

namespace orvika {

[[noreturn]] void exit_process(int status) {
    // Every channel is already closed and flushed; nothing else may run now
    // (no static destructors touching a half-ended run).
    ::_exit(status);
}

}  // namespace orvika
