// orvika_wex over a mix of valid scenarios from all 24 coefficient rows, in
// the order a scenario file would bring them, and the value core it is a thin
// layer over. Reports nanoseconds per call.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/model_scenarios.hpp"
#include "driver/orvika_wex.hpp"
#include <orvika/model.hpp>

namespace {

using orvika::ModelInputs;

// The records' model inputs as the driver makes them: a third of the Z1
// values are the default the driver puts in for -999.
std::vector<ModelInputs> make_scenarios(std::size_t count) {
    return orvika::bench::prepared(orvika::bench::make_records(count));
}

void BM_orvika_wex_mixed_rows(benchmark::State& state) {
    const std::vector<ModelInputs> list = make_scenarios(4096);
    float PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma;
    std::size_t next = 0;
    for (auto _ : state) {
        const ModelInputs& s = list[next];
        next = (next + 1) % list.size();
        orvika::orvika_wex(s.PeriodIndex, s.M, s.R_Rup, s.R_JB, s.R_x, s.V_S30, s.F_VS0, s.F_VS,
                           s.Z1, s.DIP, s.Z_TOR, s.F_RV, s.F_NM, PSA_Ref, PSA, NL0, Tau,
                           Sigma_N0, Total_Sigma);
        orvika::bench::keep(PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_orvika_wex_mixed_rows);

void BM_evaluate_model_mixed_rows(benchmark::State& state) {
    const std::vector<ModelInputs> list = make_scenarios(4096);
    std::size_t next = 0;
    for (auto _ : state) {
        const orvika::ModelOutcome o = orvika::evaluate_model(list[next]);
        next = (next + 1) % list.size();
        benchmark::DoNotOptimize(o);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_evaluate_model_mixed_rows);

}  // namespace
