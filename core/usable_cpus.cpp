#include <sched.h>

#include <orvika/scenario.hpp>

namespace orvika {

unsigned usable_cpus() noexcept {
#ifdef __EMSCRIPTEN__
    // The page's WebAssembly runs on one thread, and its C library has no
    // affinity mask to ask.
    return 1;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 1 ? static_cast<unsigned>(count) : 1u;
#endif
}

}  // namespace orvika
