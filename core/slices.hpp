#pragma once
// Work over [0, n) spread over threads in contiguous slices: slice k is
// [k n / parts, (k + 1) n / parts), so sizes differ by one at most and the
// slices depend on n and parts alone. The caller's thread takes the first
// slice; the others run on threads started for the call and joined before it
// returns. Throws std::system_error when a thread cannot be started, after
// joining those that were.

#include <cstddef>
#include <thread>
#include <vector>

namespace orvika {

template <class Work>
void for_each_slice(std::size_t n, std::size_t parts, Work work) {
    if (parts > n) parts = n;
    if (parts <= 1) {
        work(std::size_t{0}, n);
        return;
    }
    const auto slice_start = [n, parts](std::size_t k) { return k * n / parts; };
    std::vector<std::jthread> helpers;
    helpers.reserve(parts - 1);
    for (std::size_t k = 1; k < parts; ++k) {
        helpers.emplace_back([&work, begin = slice_start(k), end = slice_start(k + 1)] { work(begin, end); });
    }
    work(std::size_t{0}, slice_start(1));
    // The jthreads join as they go out of scope.
}

}  // namespace orvika
