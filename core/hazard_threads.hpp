#pragma once
// The one place the hazard's loops meet threads: work over [0, n) in
// contiguous slices, one a thread, the caller's thread among them. Which
// thread takes which slice does not change a value: each item's sums run on
// one thread in a fixed order.

#include <cstddef>

#include <orvika/scenario.hpp>

#include "core/slices.hpp"

namespace orvika::hazard_detail {

template <class Work>
void for_each_hazard_slice(std::size_t n, unsigned threads, Work work) {
    for_each_slice(n, threads != 0 ? threads : usable_cpus(), work);
}

}  // namespace orvika::hazard_detail
