// time_fields [sites realizations grid grid_realizations repeats]: the
// fields' factorisation and draws on all CPUs, median of the repeats, and
// the process's peak memory. A list of sites scattered over 100 x 100 km at
// one period (1 s) by Cholesky; a regular grid of 1 km by circulant embedding.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <orvika/fields.hpp>
#include <orvika/scenario.hpp>
#include <orvika/thread_pool.hpp>

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes its own copy, so sorting leaves the caller's list in the order of the runs. With an even
// count it gives the upper of the two middle values: of 4 timings, index 2, the third smallest.
// The list must hold at least one value, so repeats has to be 1 or more.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Linux counts ru_maxrss in KiB, hence the division by 1024. It is the high-water mark of the
// whole process and never falls, so the figure printed for the grid also covers the Cholesky part
// before it.
long peak_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t sites = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    const std::size_t realizations = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
    const std::size_t side = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
    const std::size_t grid_realizations = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 100;
    const int repeats = argc > 5 ? std::atoi(argv[5]) : 3;
    const unsigned cpus = orvika::usable_cpus();
    orvika::ThreadPool pool(cpus - 1);
    const float period[] = {1.0f};

    orvika::FieldSites list;
    // The fixed seed keeps the site layout the same from run to run, so timings on one machine can
    // be compared.
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    for (std::size_t i = 0; i < sites; ++i) {
        list.east.push_back(u(g));
        list.north.push_back(u(g));
    }
    auto t0 = std::chrono::steady_clock::now();
    const auto factor = orvika::factor_within_event(list, period, false, orvika::FieldMethod::cholesky, pool);
    const double factor_s = seconds_since(t0);
    if (factor.error) {
        std::fprintf(stderr, "%s\n", factor.error.message.c_str());
        return 1;
    }
    std::vector<double> draws;
    for (int k = 0; k < repeats; ++k) {
        t0 = std::chrono::steady_clock::now();
        const auto f = orvika::draw_residual_fields(factor.value, {1, 0, realizations, 0.0}, pool);
        // The clock is read while f is still alive, so freeing the fields is not part of the timed
        // draw.
        draws.push_back(seconds_since(t0));
    }
    // The rate takes sites² operations per realization, the cost of multiplying a triangular
    // factor by one vector (about sites²/2 multiplications and as many additions). With the
    // defaults that is 1e4 x 1e4 x 1e3 = 1e11, so a median of 2 s would print 50 Gflop/s.
    std::printf("sites %zu x %zu realizations, 1 s, %u CPUs: factorisation %.3f s, draws median %.3f s "
                "(%.1f Gflop/s), peak %ld MiB\n",
                sites, realizations, cpus, factor_s, median(draws),
                double(sites) * double(sites) * double(realizations) / median(draws) * 1e-9, peak_mib());

    orvika::FieldSites grid;
    // With the grid flag set, east and north are the two axes and not pairs of coordinates: side
    // values in each stand for side x side sites, a million by default.
    grid.grid = true;
    for (std::size_t i = 0; i < side; ++i) {
        grid.east.push_back(double(i));
        grid.north.push_back(double(i));
    }
    t0 = std::chrono::steady_clock::now();
    const auto embedding = orvika::factor_within_event(grid, period, false, orvika::FieldMethod::circulant, pool);
    const double embed_s = seconds_since(t0);
    if (embedding.error) {
        std::fprintf(stderr, "%s\n", embedding.error.message.c_str());
        return 1;
    }
    std::vector<double> grid_draws;
    for (int k = 0; k < repeats; ++k) {
        t0 = std::chrono::steady_clock::now();
        const auto f = orvika::draw_residual_fields(embedding.value, {1, 0, grid_realizations, 0.0}, pool);
        grid_draws.push_back(seconds_since(t0));
    }
    std::printf("grid %zu x %zu x %zu realizations, 1 s: embedding %zu x %zu in %.3f s, draws median %.3f s, "
                "peak %ld MiB\n",
                side, side, grid_realizations, embedding.value.embedding_rows, embedding.value.embedding_columns,
                embed_s, median(grid_draws), peak_mib());
}
