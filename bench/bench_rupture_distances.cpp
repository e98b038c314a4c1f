// Rupture distances per site, one core: a 201 x 201 grid around a dipping,
// buried rupture, in local km and through the geographic projection.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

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

}  // namespace
