// The memory's bandwidth on this machine, to judge figures that may be held
// by it: each of THREADS threads reads, writes, or copies its own share of
// 1 GiB already in memory (its pages touched before the timing), best of 5,
// in GB/s (10^9 bytes) over all threads. A copy counts the bytes read and
// written.
//
//     memory_bandwidth THREADS...   prints "threads read write copy"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t total = std::size_t{1} << 30;

template <class Work>
double best_seconds(unsigned threads, Work work) {
    double best = 1e300;
    for (int repeat = 0; repeat < 5; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> team;
        for (unsigned t = 0; t < threads; ++t) team.emplace_back(work, t);
        for (std::thread& t : team) t.join();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s THREADS...\n", argv[0]);
        return 2;
    }
    std::vector<std::uint64_t> a(total / 8, 1), b(total / 8, 2);
    std::vector<std::uint64_t> sums(64);
    for (int k = 1; k < argc; ++k) {
        const auto threads = static_cast<unsigned>(std::max(1, std::atoi(argv[k])));
        const std::size_t share = a.size() / threads;
        const double read = best_seconds(threads, [&](unsigned t) {
            std::uint64_t s = 0;
            for (std::size_t i = t * share; i < (t + 1) * share; ++i) s += a[i];
            sums[t % sums.size()] = s;
        });
        const double write = best_seconds(threads, [&](unsigned t) {
            std::fill(b.begin() + static_cast<std::ptrdiff_t>(t * share),
                      b.begin() + static_cast<std::ptrdiff_t>((t + 1) * share), std::uint64_t{t});
        });
        const double copy = best_seconds(threads, [&](unsigned t) {
            std::memcpy(b.data() + t * share, a.data() + t * share, share * 8);
        });
        const double bytes = static_cast<double>(share * threads * 8);
        std::printf("%u %.1f %.1f %.1f\n", threads, bytes / read * 1e-9, bytes / write * 1e-9,
                    2 * bytes / copy * 1e-9);
    }
    return sums[0] == 42 ? 1 : 0;
}
