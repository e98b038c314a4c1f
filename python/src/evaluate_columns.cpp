#include "python/src/evaluate_columns.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include <orvika/column_batch.hpp>
#include <orvika/period.hpp>

#include "python/src/worker_pool.hpp"

namespace orvika::python {
namespace {

// The batch's own block: large enough that its vector kernels, which group a
// block's scenarios by period, fill whole vectors for each period; small
// enough to stay in L2 with its outcomes.
constexpr std::size_t chunk = batch_block;

// About a millisecond of work on one thread: blocks this size keep every
// thread busy to the end on a loaded machine and let the caller look for an
// interrupt often, at no cost worth measuring.
constexpr std::size_t block = 4096;

// The period's decimal for each scenario of a chunk.
void period_decimals(const FloatColumn& PERIOD, std::size_t first, std::size_t count, const OutcomeColumns& out) {
    for (std::size_t i = 0; i < count; ++i) {
        float p;
        std::memcpy(&p, PERIOD.base + static_cast<std::ptrdiff_t>(first + i) * PERIOD.stride, sizeof p);
        const std::int32_t row = find_period(p);
        out.PERIOD_decimal[first + i] = row != 0 ? out.table_decimals[row - 1] : static_cast<double>(p);
    }
}

void evaluate_range(const RecordColumns& columns, std::size_t begin, std::size_t end,
                    const OutcomeColumns& out, BatchWorkspace* workspace) {
    for (std::size_t first = begin; first < end; first += chunk) {
        const std::size_t count = std::min(chunk, end - first);
        ScenarioColumns in;
        for (std::size_t k = 0; k < record_field_count; ++k) {
            const std::ptrdiff_t stride = columns[k].stride;
            const char* p = columns[k].base + static_cast<std::ptrdiff_t>(first) * stride;
            in[k] = {p, stride};
            // The copy the evaluation keeps, taken while the column's lines
            // come into the cache for the model.
            float* copy = out.record_copies[k];
            if (copy != nullptr && stride == sizeof(float)) {
                std::memcpy(copy + first, p, count * sizeof(float));
            } else if (copy != nullptr) {
                for (std::size_t i = 0; i < count; ++i) {
                    std::memcpy(copy + first + i, p + static_cast<std::ptrdiff_t>(i) * stride, sizeof(float));
                }
            }
        }
        const ScenarioOutcomeColumns o{out.results[0] + first, out.results[1] + first, out.results[2] + first,
                                       out.results[3] + first, out.results[4] + first, out.results[5] + first,
                                       out.Z1 + first, out.status + first, out.cosh_step + first,
                                       out.cosh_argument + first};
        evaluate_scenario_columns(in, count, o, workspace);
        if (out.PERIOD_decimal != nullptr) period_decimals(columns[0], first, count, out);
    }
}

}  // namespace

bool evaluate_columns(const RecordColumns& columns, std::size_t n, const OutcomeColumns& out,
                      unsigned threads, const std::function<bool()>& interrupted) {
    const std::size_t blocks = (n + block - 1) / block;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    const std::thread::id caller = std::this_thread::get_id();
    const auto take_blocks = [&] {
        const bool polls = std::this_thread::get_id() == caller && blocks > 1;
        const BatchWorkspaceHandle workspace = make_batch_workspace();
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const std::size_t b = next.fetch_add(1, std::memory_order_relaxed);
            if (b >= blocks) return;
            evaluate_range(columns, b * block, std::min(n, (b + 1) * block), out, workspace.get());
            if (polls && interrupted()) stop.store(true, std::memory_order_relaxed);
        }
    };
    // The bits are one thread's whatever the number that runs.
    const std::size_t wanted = std::min<std::size_t>(threads < 1 ? 1 : threads, blocks);
    run_on_threads(wanted > 1 ? static_cast<unsigned>(wanted - 1) : 0, take_blocks);
    return !stop.load();
}

}  // namespace orvika::python
