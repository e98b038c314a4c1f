#pragma once
// Work over [0, n) spread over threads in contiguous slices: slice k is
// [k n / parts, (k + 1) n / parts), so sizes differ by one at most and the
// slices depend on n and parts alone, never on which thread takes which.
// The slices run on a pool's threads and the caller's; without a pool, on a
// pool made for the call (fewer threads where they cannot be started).

#include <cstddef>

#include <orvika/thread_pool.hpp>

namespace orvika {

template <class Work>
void for_each_slice(ThreadPool& pool, std::size_t n, std::size_t parts, Work work) {
    if (parts > n) parts = n;
    if (parts <= 1) {
        work(std::size_t{0}, n);
        return;
    }
    pool.run(parts, [&work, n, parts](std::size_t k) { work(k * n / parts, (k + 1) * n / parts); });
}

template <class Work>
void for_each_slice(std::size_t n, std::size_t parts, Work work) {
    if (parts > n) parts = n;
    if (parts <= 1) {
        work(std::size_t{0}, n);
        return;
    }
    ThreadPool pool(static_cast<unsigned>(parts - 1));
    for_each_slice(pool, n, parts, work);
}

}  // namespace orvika
