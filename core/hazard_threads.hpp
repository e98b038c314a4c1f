#pragma once
// The one place the hazard's loops meet threads: the tiles [0, n) taken one
// at a time by the caller's thread (tile 0 always its own) and up to
// threads - 1 of a pool's, each tile by one thread. Each thread calls
// worker() once for its tile worker (which holds that thread's buffers) and
// then worker(k) for each tile k it takes. Which thread takes which tile does not change a value:
// each tile's sums run on one thread in a fixed order. Without a pool of the
// caller's, one is made for the call (fewer threads where they cannot be
// started, down to the caller's alone).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>

#include <orvika/scenario.hpp>
#include <orvika/thread_pool.hpp>

namespace orvika::hazard_detail {

template <class MakeWorker>
void for_each_hazard_tile(std::size_t n, unsigned threads, ThreadPool* pool, MakeWorker make_worker) noexcept {
    const std::size_t wanted = std::min<std::size_t>(threads != 0 ? threads : usable_cpus(), n);
    std::atomic<std::size_t> next{0};
    auto share_from = [&next, n, &make_worker](std::size_t first) {
        auto worker = make_worker();
        for (std::size_t k = first; k < n; k = next.fetch_add(1)) worker(k);
    };
    auto share = [&next, &share_from](std::size_t) { share_from(next.fetch_add(1)); };
    if (wanted <= 1) return share(0);
    std::optional<ThreadPool> own;
    if (pool == nullptr) pool = &own.emplace(static_cast<unsigned>(wanted - 1));
    // The first tile is the caller's before any other thread starts: the
    // caller's thread is the one that asks whether to stop, so it always
    // has work to ask between, however fast the others are.
    const std::size_t mine = next.fetch_add(1);
    const bool handed = pool->start(std::min<std::size_t>(wanted - 1, pool->threads()), share);
    share_from(mine);
    if (handed) pool->finish();
}

}  // namespace orvika::hazard_detail
