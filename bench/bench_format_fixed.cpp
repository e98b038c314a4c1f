// format_fixed over the 18 fields of result lines: the widths and decimals of
// the report's result layout, with values of the kind a hazard run prints
// (periods, magnitudes, distances, velocities, medians and deviations).
// Reports nanoseconds per field. BM_format_fixed_wide_fields formats the same
// values four characters wider, which the integer path leaves to the literal
// steps: what a field costs where that path does not apply.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "textio/format_fixed.hpp"
#include <orvika/report_format.hpp>

namespace {

// The result layout, field by field.
constexpr const auto& result_fields = orvika::report_columns;
constexpr std::size_t fields_per_line = orvika::report_column_count;

constexpr float periods[24] = {-1,  -2,  0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.075f,
                               0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f, 0.75f,
                               1,    1.5f, 2,    3,    4,    5,    7.5f, 10};

using Line = std::array<float, fields_per_line>;

std::vector<Line> make_lines(std::size_t count) {
    std::mt19937 rng(20260101);
    auto u = [&rng](double lo, double hi) {
        return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
    };
    std::vector<Line> lines(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float r_rup = u(0, 300);
        lines[i] = {periods[i % 24], u(4.5, 8), r_rup, u(0, r_rup), u(-r_rup, r_rup),
                    u(150, 1500), static_cast<float>(i % 2), u(0, 2000), static_cast<float>(i % 3 == 1),
                    static_cast<float>(i % 3 == 2), u(0, 15), u(10, 90),
                    static_cast<float>(std::exp(u(-9, 1))), static_cast<float>(std::exp(u(-9, 1))),
                    u(-0.8f, 0), u(0.2f, 0.6f), u(0.3f, 0.6f), u(0.4f, 0.8f)};
    }
    return lines;
}

void BM_format_fixed_result_fields(benchmark::State& state) {
    const std::vector<Line> lines = make_lines(4096);
    char out[orvika::result_line_width];
    std::size_t next = 0;
    for (auto _ : state) {
        const Line& line = lines[next];
        next = (next + 1) % lines.size();
        char* p = out;
        for (std::size_t f = 0; f < result_fields.size(); ++f) {
            orvika::format_fixed(line[f], result_fields[f].width, result_fields[f].decimals, p);
            p += result_fields[f].width;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fields_per_line));
    state.counters["ns_per_field"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(fields_per_line),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_format_fixed_result_fields);

void BM_format_fixed_wide_fields(benchmark::State& state) {
    const std::vector<Line> lines = make_lines(4096);
    char out[orvika::result_line_width + fields_per_line * 4];
    std::size_t next = 0;
    for (auto _ : state) {
        const Line& line = lines[next];
        next = (next + 1) % lines.size();
        char* p = out;
        for (std::size_t f = 0; f < result_fields.size(); ++f) {
            orvika::format_fixed(line[f], result_fields[f].width + 4, result_fields[f].decimals, p);
            p += result_fields[f].width + 4;
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fields_per_line));
    state.counters["ns_per_field"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(fields_per_line),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_format_fixed_wide_fields);

}  // namespace
