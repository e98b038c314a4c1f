// The batch API's threaded form: the sequential one over slices.

#include <orvika/scenario.hpp>

#include "core/slices.hpp"

namespace orvika {

// Handles as many records as the shorter span holds: 10 inputs with room for 8 outcomes give 8. A
// thread count of 0 stands for usable_cpus().
void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out,
                        unsigned threads) {
    const std::size_t n = in.size() < out.size() ? in.size() : out.size();
    for_each_slice(n, threads != 0 ? threads : usable_cpus(), [in, out](std::size_t begin, std::size_t end) {
        // Both spans are cut at the same offsets, so out[i] stays the outcome of in[i].
        evaluate_scenarios(in.subspan(begin, end - begin), out.subspan(begin, end - begin));
    });
}

void evaluate_scenarios(std::span<const ScenarioRecord> in, std::span<ScenarioOutcome> out, ThreadPool& pool) {
    const std::size_t n = in.size() < out.size() ? in.size() : out.size();
    // The count passed is one above the pool's threads, 5 for a pool of 4.
    for_each_slice(pool, n, std::size_t{pool.threads()} + 1, [in, out](std::size_t begin, std::size_t end) {
        evaluate_scenarios(in.subspan(begin, end - begin), out.subspan(begin, end - begin));
    });
}

}  // namespace orvika
