// read_free_values on scenario records as the program meets them: 12 values a
// line, blank-separated or comma-separated, over a cycle of distinct records
// so the branch predictor cannot learn one line. One iteration is one record;
// the time per iteration is the time per record.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "bench/cyclic_port.hpp"
#include "bench/scenario_records.hpp"
#include "textio/number_conversion.hpp"
#include "textio/plain_decimal.hpp"
#include "textio/read_free_values.hpp"

namespace {

using orvika::bench::CyclicPort;

constexpr int record_count = 4096;

std::string records(char separator) {
    orvika::bench::ScenarioGenerator generator;
    std::string text;
    for (int i = 0; i < record_count; ++i) {
        orvika::bench::append_record(generator, text, separator);
        text.push_back('\n');
    }
    return text;
}

void read_records(benchmark::State& state, char separator) {
    CyclicPort port(records(separator));
    std::array<float, 12> values{};
    std::array<float*, 12> targets{};
    for (std::size_t i = 0; i < values.size(); ++i) targets[i] = &values[i];
    const orvika::Place place{"benchmark"};
    for (auto _ : state) {
        orvika::ReadResult r = orvika::read_free_values(port, targets, place);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["ns_per_value"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 12.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_read_free_values_blanks(benchmark::State& state) { read_records(state, ' '); }
void BM_read_free_values_commas(benchmark::State& state) { read_records(state, ','); }

std::vector<std::string_view> record_tokens(const CyclicPort& port) {
    std::vector<std::string_view> tokens;
    for (std::string_view line : port.lines) {
        while (!line.empty()) {
            std::size_t blank = line.find(' ');
            tokens.push_back(line.substr(0, blank));
            line.remove_prefix(blank == std::string_view::npos ? line.size() : blank + 1);
        }
    }
    return tokens;
}

// The number conversion alone, over the tokens of the same records: what the
// reader's scan adds is the difference.
void BM_convert_number_tokens(benchmark::State& state) {
    CyclicPort port(records(' '));
    std::vector<std::string_view> tokens = record_tokens(port);
    std::size_t next = 0;
    for (auto _ : state) {
        float value;
        orvika::NumberResult r = orvika::convert_number(tokens[next], value);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(value);
        if (++next == tokens.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The fast path for plain decimals alone, on the same values where they stand
// in their lines: the reader's scan and the general conversion are what the
// record benchmark adds.
void BM_plain_decimal_in_line(benchmark::State& state) {
    CyclicPort port(records(' '));
    struct Token {
        std::string_view line;
        std::size_t pos;
    };
    std::vector<Token> tokens;
    for (std::string_view line : port.lines) {
        for (std::size_t pos = 0; pos < line.size();) {
            tokens.push_back({line, pos});
            std::size_t blank = line.find(' ', pos);
            pos = blank == std::string_view::npos ? line.size() : blank + 1;
        }
    }
    std::size_t next = 0;
    for (auto _ : state) {
        float value = 0.0f;
        std::size_t pos = tokens[next].pos;
        bool plain = orvika::read_plain_decimal(tokens[next].line, pos, value);
        benchmark::DoNotOptimize(plain);
        benchmark::DoNotOptimize(value);
        if (++next == tokens.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_read_free_values_blanks);
BENCHMARK(BM_read_free_values_commas);
BENCHMARK(BM_convert_number_tokens);
BENCHMARK(BM_plain_decimal_in_line);
