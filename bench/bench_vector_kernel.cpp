// The model on each kernel path, side by side on the same scenarios: the
// scalar kernel alone (evaluate_model on prepared inputs), each vector kernel
// alone (columns already grouped by row), and the batch API with its
// preparation (look-up, checks, default Z1, grouping, write-back) on each
// path. ns per scenario is the Time column; paths this CPU lacks are skipped.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/model_scenarios.hpp"
#include "core/vector_batch.hpp"
#include "model/model_rows.hpp"

namespace {

using namespace orvika;

// Shared by every benchmark here, so the scalar, vector, batch and column figures rest on the same
// number of generated records.
constexpr std::size_t batch = 4096;

void BM_kernel_scalar(benchmark::State& state) {
    // Preparation is done once, outside the timed loop, so only the model itself is measured.
    const std::vector<ModelInputs> list = bench::prepared(bench::make_records(batch));
    for (auto _ : state) {
        for (const ModelInputs& s : list) benchmark::DoNotOptimize(evaluate_model(s));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_kernel_scalar);

// One block's worth of lanes per row, as the batch would group them.
void kernel_alone(benchmark::State& state, KernelPath path, VectorKernel kernel) {
    // Tested before anything else, because running a kernel whose instructions the CPU lacks would
    // stop the whole program instead of skipping one benchmark.
    if (!kernel_path_available(path)) return state.SkipWithError("this CPU lacks the path");
    const std::vector<ScenarioRecord> records = bench::make_records(batch);
    std::vector<std::vector<ScenarioRecord>> by_row(coef_rows);
    // find_period counts rows from 1 and by_row from 0. Every record must have a period that is
    // found: a result of 0 would wrap to a huge index in the unsigned cast.
    for (const ScenarioRecord& r : records) by_row[static_cast<std::size_t>(find_period(r.PERIOD) - 1)].push_back(r);
    const auto block = std::make_unique<LaneBlock>();
    const ModelConstants& k = model_constants();
    // The divisions run left to right in integers: a row's equal share of the block, cut down to a
    // whole multiple of widest_lanes. The groups of all rows together therefore never exceed
    // vector_block.
    const std::size_t per_row = vector_block / coef_rows / widest_lanes * widest_lanes;  // 16 lanes
    // 16 lanes of each row, so that each row's group is two AVX-512 vectors.
    std::size_t lanes = 0;
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t row = 0; row < by_row.size(); ++row) {
        // lanes runs on across the rows, so groups lie end to end as half-open ranges: with 16
        // lanes each, row 0 is [0, 16) and row 1 is [16, 32). A row with fewer records gets a
        // shorter range.
        const std::size_t begin = lanes;
        for (std::size_t j = 0; j < per_row && j < by_row[row].size(); ++j, ++lanes) {
            const ScenarioRecord& r = by_row[row][j];
            LaneBlock& b = *block;
            b.M[lanes] = r.M, b.R_Rup[lanes] = r.R_Rup, b.R_JB[lanes] = r.R_JB, b.R_x[lanes] = r.R_x;
            // Z1 goes in as the record holds it, so a -999 reaches the kernel, whereas the scalar
            // benchmark's inputs already have the default filled in.
            b.V_S30[lanes] = r.V_S30, b.F_VS[lanes] = r.F_VS, b.Z1[lanes] = r.Z1, b.DIP[lanes] = r.DIP;
            b.Z_TOR[lanes] = r.Z_TOR, b.F_RV[lanes] = r.F_RV, b.F_NM[lanes] = r.F_NM;
        }
        // Pushed even when the range is empty, which keeps the index in groups equal to the row
        // index used for k.row below.
        groups.emplace_back(begin, lanes);
    }
    const VectorChecks checks;
    for (auto _ : state) {
        for (std::size_t row = 0; row < groups.size(); ++row) {
            // One call takes the coefficients of a single row, which is why lanes of different
            // periods may not share a range.
            kernel(k, k.row[row], *block, groups[row].first, groups[row].second, checks);
        }
        benchmark::ClobberMemory();
    }
    // Counts the lanes actually grouped, not batch, since records beyond per_row in a row are left
    // out.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lanes));
}

// The path only decides whether to skip and the kernel is what runs, so both arguments must name
// the same instruction set.
void BM_kernel_avx512(benchmark::State& state) { kernel_alone(state, KernelPath::avx512, model_lanes_avx512); }
BENCHMARK(BM_kernel_avx512);
void BM_kernel_avx2(benchmark::State& state) { kernel_alone(state, KernelPath::avx2, model_lanes_avx2); }
BENCHMARK(BM_kernel_avx2);

void batch_on(benchmark::State& state, KernelPath path) {
    if (!kernel_path_available(path)) return state.SkipWithError("this CPU lacks the path");
    const std::vector<ScenarioRecord> in = bench::make_records(batch);
    // Allocated once and overwritten by each iteration, so no allocation is timed.
    std::vector<ScenarioOutcome> out(in.size());
    for (auto _ : state) {
        evaluate_scenarios_on(path, in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

void BM_batch_scalar(benchmark::State& state) { batch_on(state, KernelPath::scalar); }
BENCHMARK(BM_batch_scalar);
void BM_batch_avx512(benchmark::State& state) { batch_on(state, KernelPath::avx512); }
BENCHMARK(BM_batch_avx512);
void BM_batch_avx2(benchmark::State& state) { batch_on(state, KernelPath::avx2); }
BENCHMARK(BM_batch_avx2);

// The same batch over contiguous columns, as Python's arrays give it.
void columns_on(benchmark::State& state, KernelPath path) {
    if (!kernel_path_available(path)) return state.SkipWithError("this CPU lacks the path");
    const std::vector<ScenarioRecord> in = bench::make_records(batch);
    std::vector<std::vector<float>> values(record_field_count, std::vector<float>(in.size()));
    ScenarioColumns columns;
    for (std::size_t k = 0; k < record_field_count; ++k) {
        for (std::size_t i = 0; i < in.size(); ++i) values[k][i] = in[i].*record_fields[k].member;
        // A column is a byte pointer and a stride in bytes; a stride of sizeof(float) means the
        // values are adjacent. The pointers stay valid because values is not resized afterwards.
        columns[k] = {reinterpret_cast<const char*>(values[k].data()), sizeof(float)};
    }
    std::vector<std::vector<float>> results(7, std::vector<float>(in.size()));
    std::vector<std::uint8_t> status(in.size());
    std::vector<std::int32_t> cosh_step(in.size());
    std::vector<float> cosh_argument(in.size());
    // Holds bare pointers in a fixed order; the vectors above own the storage and must outlive the
    // loop.
    const ScenarioOutcomeColumns out{results[0].data(), results[1].data(), results[2].data(), results[3].data(),
                                     results[4].data(), results[5].data(), results[6].data(), status.data(),
                                     cosh_step.data(), cosh_argument.data()};
    for (auto _ : state) {
        evaluate_scenario_columns_on(path, columns, in.size(), out);
        benchmark::DoNotOptimize(status.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

void BM_columns_avx512(benchmark::State& state) { columns_on(state, KernelPath::avx512); }
BENCHMARK(BM_columns_avx512);
void BM_columns_avx2(benchmark::State& state) { columns_on(state, KernelPath::avx2); }
BENCHMARK(BM_columns_avx2);

}  // namespace
