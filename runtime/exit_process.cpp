#include "runtime/exit_process.hpp"

#include <unistd.h>

#ifdef ORVIKA_FUZZ_HOOK
#include "runtime/fuzz_hook.hpp"
#endif

namespace orvika {

[[noreturn]] void exit_process(int status) {
#ifdef ORVIKA_FUZZ_HOOK
    throw RunEnded{status};
#else
    // Every channel is already closed and flushed; nothing else may run now
    // (no static destructors touching a half-ended run).
    ::_exit(status);
#endif
}

}  // namespace orvika
