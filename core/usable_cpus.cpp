/*
 * Counts the CPUs in the calling thread's affinity mask, giving at least 1.
 */
#include <sched.h>

#include <orvika/scenario.hpp>

namespace orvika {

unsigned usable_cpus() noexcept {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Fails where the kernel's mask outgrows set.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 1 ? static_cast<unsigned>(count) : 1u;
}

}  // namespace orvika
