// Rupture distances per site, one core: a 201 x 201 grid around a dipping,
// buried rupture, in local km and through the geographic projection; and the
// whole map of that grid at one period, on one thread and on every CPU.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include <orvika/motion_map.hpp>
#include <orvika/rupture.hpp>

namespace {

constexpr orvika::Rupture rupture{0, 0, 30, 45, 2, 60, 20};

struct Grid {
    std::vector<double> east, north;
    explicit Grid(double step) {
        for (int j = 0; j < 201; ++j)
            for (int i = 0; i < 201; ++i) {
                east.push_back(-100 * step + i * step);
                north.push_back(-100 * step + j * step);
            }
    }
};

void BM_rupture_distances(benchmark::State& state) {
    const Grid grid(1.0);
    const std::size_t n = grid.east.size();
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    for (auto _ : state) {
        orvika::rupture_distances(rupture, grid.east, grid.north, R_Rup, R_JB, R_x);
        benchmark::DoNotOptimize(R_Rup.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_rupture_distances);

void BM_local_east_north(benchmark::State& state) {
    Grid grid(0.01);  // degrees around 138E 36N
    for (double& lon : grid.east) lon += 138.0;
    for (double& lat : grid.north) lat += 36.0;
    const std::size_t n = grid.east.size();
    std::vector<double> east(n), north(n);
    for (auto _ : state) {
        orvika::local_east_north(138.0, 36.0, grid.east, grid.north, east, north);
        benchmark::DoNotOptimize(east.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_local_east_north);

// Argument: threads (0 every usable CPU).
void BM_ground_motion_grid(benchmark::State& state) {
    std::vector<double> axis;
    for (int i = 0; i < 201; ++i) axis.push_back(-100.0 + i);
    const std::size_t n = axis.size() * axis.size();
    std::vector<float> R_Rup(n), R_JB(n), R_x(n);
    std::vector<orvika::ScenarioOutcome> outcomes(n);
    const float V_S30 = 500.0f;
    const orvika::MapScenario scenario{0.2f, 7.0f, 1, 0, 0, -999};
    for (auto _ : state) {
        orvika::ground_motion_grid(rupture, scenario, axis, axis, {&V_S30, 1}, {R_Rup, R_JB, R_x, outcomes},
                                   static_cast<unsigned>(state.range(0)));
        benchmark::DoNotOptimize(outcomes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_ground_motion_grid)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
