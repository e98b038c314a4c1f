// The hazard from one fault on the sizes the figures are quoted for: a fault
// of over 1,000 floating ruptures, 2,000 sites, 5 periods and 40 levels, on
// one thread and on every CPU. Items are exceedance terms (rupture x site x
// period x level) for the whole calculation; with one level and no scatter
// (truncation 0, the exceedance a comparison), items are rupture x site x
// period scenarios: the distances and the model.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include <orvika/hazard.hpp>

namespace {

orvika::FaultSource bench_fault() {
    orvika::FaultSource s;
    s.fault = orvika::Rupture{0.0, 0.0, 20.0, 55.0f, 1.0f, 50.0, 16.0};
    s.F_RV = 1.0f;
    s.magnitudes = orvika::truncated_exponential(5.5, 7.5, 1.0, 0.05, 0.1).magnitudes;
    s.spacing = 2.0;
    return s;
}

struct Sites {
    std::vector<double> east, north;
    std::vector<float> V_S30, F_VS{0.0f}, Z1{-999.0f};
};

Sites bench_sites(std::size_t n) {
    Sites s;
    for (std::size_t i = 0; i < n; ++i) {
        // A 50 x 40 grid at 2 km around the fault.
        s.east.push_back(-40.0 + 2.0 * static_cast<double>(i % 50));
        s.north.push_back(-25.0 + 2.0 * static_cast<double>(i / 50));
        s.V_S30.push_back(static_cast<float>(200.0 + static_cast<double>((i * 37) % 700)));
    }
    return s;
}

const std::vector<float> periods{0.01f, 0.1f, 0.2f, 1.0f, 3.0f};

std::vector<double> levels(std::size_t n) {
    std::vector<double> y(n);
    for (std::size_t j = 0; j < n; ++j)
        y[j] = n == 1 ? 0.1 : 1e-4 * std::pow(3.0 / 1e-4, static_cast<double>(j) / static_cast<double>(n - 1));
    return y;
}

void run(benchmark::State& state, std::size_t level_count, double truncation) {
    const orvika::FaultSource source = bench_fault();
    const std::size_t ruptures = orvika::floating_ruptures(source).ruptures.size();
    const Sites sites = bench_sites(2000);
    const std::vector<double> y = levels(level_count);
    std::vector<double> rate(sites.east.size() * periods.size() * y.size());
    orvika::HazardOptions options;
    options.threads = static_cast<unsigned>(state.range(0));
    options.truncation = truncation;
    const orvika::HazardSites view{sites.east, sites.north, sites.V_S30, sites.F_VS, sites.Z1};
    for (auto _ : state) {
        const auto tally = orvika::hazard_curves(source, view, periods, y, options, rate);
        if (!tally.error.empty()) state.SkipWithError(tally.error.c_str());
        benchmark::DoNotOptimize(rate.data());
    }
    state.counters["ruptures"] = static_cast<double>(ruptures);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ruptures * sites.east.size() *
                                                      periods.size() * y.size()));
}

void BM_hazard_terms(benchmark::State& state) { run(state, 40, orvika::no_truncation); }
void BM_hazard_scenarios(benchmark::State& state) { run(state, 1, 0.0); }

BENCHMARK(BM_hazard_terms)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hazard_scenarios)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
