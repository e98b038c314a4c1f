// The batch API: the driver's preparation and the model for an array of
// scenario records. One thread, per scenario, beside orvika_wex alone on the
// same scenarios prepared beforehand and beside the driver's own steps with
// orvika_wex; then the threaded overload on a large array with 1, 2, 4, 8
// threads and one per hardware thread.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "driver/scenario_batch.hpp"
#include "driver/scenario.hpp"
#include "driver/scenario_checks.hpp"
#include "model/coefficient_table.hpp"
#include "model/orvika_wex.hpp"
#include "model/wex_core.hpp"

namespace {

using orvika::ScenarioOutcome;
using orvika::ScenarioRecord;

// Accepted records over every row, as bench_model draws them; a third ask for
// the default Z1.
std::vector<ScenarioRecord> make_records(std::size_t count) {
    std::mt19937 rng(20260102);
    auto u = [&rng](double lo, double hi) {
        return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
    };
    std::vector<ScenarioRecord> list(count);
    for (std::size_t i = 0; i < count; ++i) {
        ScenarioRecord& r = list[i];
        const auto row = static_cast<std::int32_t>(i % 24) + 1;
        r.PERIOD = orvika::coefficient(orvika::column::period, row);
        r.M = u(4.5, 8);
        r.Z_TOR = u(0, 15);
        r.R_Rup = u(r.Z_TOR, 300);
        r.R_JB = u(0, r.R_Rup);
        r.R_x = u(-r.R_Rup, r.R_Rup);
        r.V_S30 = u(150, 1500);
        r.F_VS = static_cast<float>(i % 2);
        r.Z1 = i % 3 == 0 ? -999.0f : u(0, 2000);
        r.DIP = i % 4 == 0 ? 90.0f : u(10, 90);
        r.F_RV = static_cast<float>(i % 3 == 1);
        r.F_NM = static_cast<float>(i % 3 == 2);
    }
    return list;
}

// The model's inputs as the driver makes them from each record.
std::vector<orvika::WexInputs> prepared(const std::vector<ScenarioRecord>& records) {
    std::vector<orvika::WexInputs> list;
    for (const ScenarioRecord& r : records) {
        orvika::Scenario s{r.PERIOD, r.M,     r.F_RV,  r.F_NM, r.Z_TOR, r.DIP, r.V_S30,
                           r.F_VS,   r.Z1,    r.R_Rup, r.R_JB, r.R_x,   orvika::F_VS0_for(r.F_VS)};
        orvika::default_z1(s);
        list.push_back({orvika::find_period(s.PERIOD), s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30,
                        s.F_VS0, s.F_VS, s.Z1, s.DIP, s.Z_TOR, s.F_RV, s.F_NM});
    }
    return list;
}

constexpr std::size_t small_batch = 4096;

void BM_orvika_wex_prepared(benchmark::State& state) {
    const std::vector<orvika::WexInputs> list = prepared(make_records(small_batch));
    float PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma;
    for (auto _ : state) {
        for (const orvika::WexInputs& s : list) {
            orvika::orvika_wex(s.PeriodIndex, s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30, s.F_VS0,
                               s.F_VS, s.Z1, s.DIP, s.Z_TOR, s.F_RV, s.F_NM, PSA_Ref, PSA, NL0,
                               Tau, Sigma_N0, Total_Sigma);
            benchmark::DoNotOptimize(PSA_Ref);
            benchmark::DoNotOptimize(PSA);
            benchmark::DoNotOptimize(NL0);
            benchmark::DoNotOptimize(Tau);
            benchmark::DoNotOptimize(Sigma_N0);
            benchmark::DoNotOptimize(Total_Sigma);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_orvika_wex_prepared);

// What the driver does for each record between its read and its line: the
// preparation (look-up, F_VS0, checks, default Z1) and orvika_wex.
void BM_driver_steps_and_orvika_wex(benchmark::State& state) {
    const std::vector<ScenarioRecord> list = make_records(small_batch);
    float PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma;
    for (auto _ : state) {
        for (const ScenarioRecord& r : list) {
            orvika::Scenario s{r.PERIOD, r.M,     r.F_RV,  r.F_NM, r.Z_TOR, r.DIP, r.V_S30,
                               r.F_VS,   r.Z1,    r.R_Rup, r.R_JB, r.R_x,   0.0f};
            const std::int32_t PeriodIndex = orvika::find_period(s.PERIOD);
            s.F_VS0 = orvika::F_VS0_for(s.F_VS);
            benchmark::DoNotOptimize(orvika::check_scenario(s));
            orvika::default_z1(s);
            orvika::orvika_wex(PeriodIndex, s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30, s.F_VS0, s.F_VS,
                               s.Z1, s.DIP, s.Z_TOR, s.F_RV, s.F_NM, PSA_Ref, PSA, NL0, Tau,
                               Sigma_N0, Total_Sigma);
            benchmark::DoNotOptimize(PSA_Ref);
            benchmark::DoNotOptimize(PSA);
            benchmark::DoNotOptimize(NL0);
            benchmark::DoNotOptimize(Tau);
            benchmark::DoNotOptimize(Sigma_N0);
            benchmark::DoNotOptimize(Total_Sigma);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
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
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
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
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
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
