#include "python/src/evaluate_columns.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

namespace orvika::python {
namespace {

// Small enough to stay in L1 with its outcomes, large enough that the calls
// cost nothing next to the model.
constexpr std::size_t chunk = 256;

constexpr float ScenarioRecord::*record_fields[12] = {
    &ScenarioRecord::PERIOD, &ScenarioRecord::M,     &ScenarioRecord::F_RV,  &ScenarioRecord::F_NM,
    &ScenarioRecord::Z_TOR,  &ScenarioRecord::DIP,   &ScenarioRecord::V_S30, &ScenarioRecord::F_VS,
    &ScenarioRecord::Z1,     &ScenarioRecord::R_Rup, &ScenarioRecord::R_JB,  &ScenarioRecord::R_x,
};

void evaluate_slice(const RecordColumns& columns, std::size_t begin, std::size_t end,
                    ScenarioOutcome* out) {
    ScenarioRecord records[chunk];
    for (std::size_t first = begin; first < end; first += chunk) {
        const std::size_t count = std::min(chunk, end - first);
        for (std::size_t k = 0; k < 12; ++k) {
            const char* p = columns[k].base + static_cast<std::ptrdiff_t>(first) * columns[k].stride;
            for (std::size_t i = 0; i < count; ++i, p += columns[k].stride) {
                float value;
                std::memcpy(&value, p, sizeof value);  // numpy does not promise alignment
                records[i].*record_fields[k] = value;
            }
        }
        evaluate_scenarios(std::span<const ScenarioRecord>(records, count),
                           std::span<ScenarioOutcome>(out + first, count));
    }
}

}  // namespace

void evaluate_columns(const RecordColumns& columns, std::size_t n, ScenarioOutcome* out,
                      unsigned threads) {
    const std::size_t parts = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(n, 1));
    const auto slice_start = [n, parts](std::size_t k) { return k * n / parts; };
    std::vector<std::jthread> helpers;
    helpers.reserve(parts - 1);
    for (std::size_t k = 1; k < parts; ++k) {
        helpers.emplace_back([&columns, out, begin = slice_start(k), end = slice_start(k + 1)] {
            evaluate_slice(columns, begin, end, out);
        });
    }
    evaluate_slice(columns, 0, slice_start(1), out);
}

}  // namespace orvika::python
