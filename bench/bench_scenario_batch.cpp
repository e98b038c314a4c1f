// The batch API: the driver's preparation and the model for an array of
// scenario records. One thread, per scenario, beside orvika_wex alone on the
// same scenarios prepared beforehand and beside the driver's own steps with
// orvika_wex; then the threaded overload on a large array with 1, 2, 4, 8
// threads and one per hardware thread.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "bench/model_scenarios.hpp"
#include <orvika/scenario.hpp>
#include "core/scenario_checks.hpp"
#include "driver/orvika_wex.hpp"
#include <orvika/model.hpp>

namespace {

using orvika::ScenarioOutcome;
using orvika::ScenarioRecord;
using orvika::bench::keep;
using orvika::bench::make_records;
using orvika::bench::prepared;

constexpr std::size_t small_batch = 4096;

void BM_orvika_wex_prepared(benchmark::State& state) {
    const std::vector<orvika::ModelInputs> list = prepared(make_records(small_batch));
    float PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma;
    for (auto _ : state) {
        for (const orvika::ModelInputs& s : list) {
            orvika::orvika_wex(s.PeriodIndex, s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30, s.F_VS0,
                               s.F_VS, s.Z1, s.DIP, s.Z_TOR, s.F_RV, s.F_NM, PSA_Ref, PSA, NL0,
                               Tau, Sigma_N0, Total_Sigma);
            keep(PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_orvika_wex_prepared);

// What the driver does for each record between its read and its line: the
// preparation (look-up, F_VS0, checks, default Z1) and orvika_wex.
void BM_driver_steps_and_orvika_wex(benchmark::State& state) {
    const std::vector<ScenarioRecord> list = make_records(small_batch);
    float PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma;
    for (auto _ : state) {
        for (const ScenarioRecord& r : list) {
            ScenarioRecord s = r;
            const std::int32_t PeriodIndex = orvika::find_period(s.PERIOD);
            const float F_VS0 = orvika::F_VS0_for(s.F_VS);
            benchmark::DoNotOptimize(orvika::check_scenario(s));
            orvika::default_z1(s);
            orvika::orvika_wex(PeriodIndex, s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30, F_VS0, s.F_VS,
                               s.Z1, s.DIP, s.Z_TOR, s.F_RV, s.F_NM, PSA_Ref, PSA, NL0, Tau,
                               Sigma_N0, Total_Sigma);
            keep(PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_driver_steps_and_orvika_wex);

void BM_batch_one_thread(benchmark::State& state) {
    const std::vector<ScenarioRecord> in = make_records(small_batch);
    std::vector<ScenarioOutcome> out(in.size());
    for (auto _ : state) {
        orvika::evaluate_scenarios(in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_batch_one_thread);

// Large enough that starting the threads is a small part of a call.
constexpr std::size_t large_batch = 1 << 20;

void BM_batch_threads(benchmark::State& state) {
    static const std::vector<ScenarioRecord> in = make_records(large_batch);
    std::vector<ScenarioOutcome> out(in.size());
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        orvika::evaluate_scenarios(in, out, threads);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_batch_threads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<std::int64_t>(std::thread::hardware_concurrency()))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
