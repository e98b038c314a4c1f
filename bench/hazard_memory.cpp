// Peak memory of the hazard curves: 100,000 sites x 5 periods x 40 levels
// (the result 152.6 MiB) on every CPU, for a fault of a few ruptures or of
// many, so that the figure shows what grows with the ruptures (nothing).
//   hazard_memory [SITES] [SPACING_KM]
// prints the result's size, the peak resident set and the difference, MiB.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <orvika/hazard.hpp>

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    const double spacing = argc > 2 ? std::strtod(argv[2], nullptr) : 8.0;
    orvika::FaultSource source;
    source.fault = orvika::Rupture{0.0, 0.0, 20.0, 55.0f, 1.0f, 50.0, 16.0};
    source.F_RV = 1.0f;
    source.magnitudes = orvika::truncated_exponential(5.5, 7.5, 1.0, 0.05, 0.5).magnitudes;
    source.spacing = spacing;
    const std::size_t ruptures = orvika::floating_ruptures(source).ruptures.size();
    std::vector<double> east(n), north(n);
    for (std::size_t i = 0; i < n; ++i) {
        east[i] = -100.0 + 200.0 * static_cast<double>(i % 400) / 400.0;
        north[i] = -100.0 + 200.0 * static_cast<double>(i / 400) / static_cast<double>((n + 399) / 400);
    }
    const std::vector<float> V_S30{400.0f}, F_VS{0.0f}, Z1{-999.0f};
    const std::vector<float> periods{0.01f, 0.1f, 0.2f, 1.0f, 3.0f};
    std::vector<double> levels(40);
    for (std::size_t j = 0; j < 40; ++j) levels[j] = 1e-4 * std::pow(3e4, static_cast<double>(j) / 39.0);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const auto curves = orvika::hazard_curves(source, {east, north, V_S30, F_VS, Z1}, periods, levels);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!curves.tally.error.empty()) {
        std::fprintf(stderr, "%s\n", curves.tally.error.c_str());
        return 1;
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double mib = 1024.0 * 1024.0;
    const double result = static_cast<double>(curves.rate.size() * sizeof(double)) / mib;
    const double peak = static_cast<double>(after.ru_maxrss) * 1024.0 / mib;
    const double inputs = static_cast<double>(before.ru_maxrss) * 1024.0 / mib;
    std::printf("sites %zu ruptures %zu: result %.1f MiB, peak %.1f MiB (%.1f before the call), "
                "peak - result %.1f MiB, %.2f s\n",
                n, ruptures, result, peak, inputs, peak - result, seconds);
    return 0;
}
