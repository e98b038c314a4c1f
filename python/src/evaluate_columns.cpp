#include "python/src/evaluate_columns.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/slices.hpp"

namespace orvika::python {
namespace {

// Large enough that the batch API's vector kernels, which group a call's
// scenarios by period, fill whole vectors for each period; small enough to
// stay in L2 with its outcomes.
constexpr std::size_t chunk = 1024;

void evaluate_slice(const RecordColumns& columns, std::size_t begin, std::size_t end,
                    ScenarioOutcome* out) {
    ScenarioRecord records[chunk];
    for (std::size_t first = begin; first < end; first += chunk) {
        const std::size_t count = std::min(chunk, end - first);
        for (std::size_t k = 0; k < record_field_count; ++k) {
            const char* p = columns[k].base + static_cast<std::ptrdiff_t>(first) * columns[k].stride;
            for (std::size_t i = 0; i < count; ++i, p += columns[k].stride) {
                float value;
                std::memcpy(&value, p, sizeof value);  // numpy does not promise alignment
                records[i].*record_fields[k].member = value;
            }
        }
        evaluate_scenarios(std::span<const ScenarioRecord>(records, count),
                           std::span<ScenarioOutcome>(out + first, count));
    }
}

}  // namespace

void evaluate_columns(const RecordColumns& columns, std::size_t n, ScenarioOutcome* out,
                      unsigned threads) {
    for_each_slice(n, threads < 1 ? 1 : threads, [&columns, out](std::size_t begin, std::size_t end) {
        evaluate_slice(columns, begin, end, out);
    });
}

}  // namespace orvika::python
