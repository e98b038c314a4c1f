// orvika_wex over a mix of valid scenarios from all 24 coefficient rows, in
// the order a scenario file would bring them, and the value core it is a thin
// layer over. Reports nanoseconds per call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "model/orvika_wex.hpp"
#include "model/wex_core.hpp"

namespace {

using orvika::WexInputs;

// Realistic scenarios: R_JB <= R_Rup, R_Rup >= Z_TOR, at most one style flag,
// and a third of the Z1 values the default the driver puts in for -999.
std::vector<WexInputs> make_scenarios(std::size_t count) {
    std::mt19937 rng(20260102);
    auto u = [&rng](double lo, double hi) {
        return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
    };
    std::vector<WexInputs> list(count);
    for (std::size_t i = 0; i < count; ++i) {
        WexInputs& s = list[i];
        s.PeriodIndex = static_cast<std::int32_t>(i % 24) + 1;
        s.M = u(4.5, 8);
        s.Z_TOR = u(0, 15);
        s.R_Rup = u(s.Z_TOR, 300);
        s.R_JB = u(0, s.R_Rup);
        s.R_x = u(-s.R_Rup, s.R_Rup);
        s.V_S30 = u(150, 1500);
        s.F_VS = static_cast<float>(i % 2);
        s.F_VS0 = s.F_VS == 0.0f ? 1.0f : 0.0f;
        s.Z1 = i % 3 == 0 ? u(5, 600) : u(0, 2000);
        s.DIP = i % 4 == 0 ? 90.0f : u(10, 90);
        s.F_RV = static_cast<float>(i % 3 == 1);
        s.F_NM = static_cast<float>(i % 3 == 2);
    }
    return list;
}

void BM_orvika_wex_mixed_rows(benchmark::State& state) {
    const std::vector<WexInputs> list = make_scenarios(4096);
    float PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma;
    std::size_t next = 0;
    for (auto _ : state) {
        const WexInputs& s = list[next];
        next = (next + 1) % list.size();
        orvika::orvika_wex(s.PeriodIndex, s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30, s.F_VS0, s.F_VS,
                           s.Z1, s.DIP, s.Z_TOR, s.F_RV, s.F_NM, PSA_Ref, PSA, NL0, Tau,
                           Sigma_N0, Total_Sigma);
        benchmark::DoNotOptimize(PSA_Ref);
        benchmark::DoNotOptimize(PSA);
        benchmark::DoNotOptimize(NL0);
        benchmark::DoNotOptimize(Tau);
        benchmark::DoNotOptimize(Sigma_N0);
        benchmark::DoNotOptimize(Total_Sigma);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_orvika_wex_mixed_rows);

void BM_evaluate_model_mixed_rows(benchmark::State& state) {
    const std::vector<WexInputs> list = make_scenarios(4096);
    std::size_t next = 0;
    for (auto _ : state) {
        const orvika::WexOutcome o = orvika::evaluate_model(list[next]);
        next = (next + 1) % list.size();
        benchmark::DoNotOptimize(o);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_evaluate_model_mixed_rows);

}  // namespace
