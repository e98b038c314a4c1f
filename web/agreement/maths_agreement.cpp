// How far the page's maths library lets its results stray from the native
// build's. Built twice, natively and with emscripten (run under node); each
// build evaluates the same generated scenarios with the batch API and writes,
// per scenario, the status, the Z1 used, the six results' bits and the
// result line the program would print. `compare` counts what differs.
//
//   maths_agreement write COUNT SEED FILE
//   maths_agreement compare NATIVE_FILE WASM_FILE
//
// The scenarios are made with integer arithmetic and float +, *, / only, so
// both builds make the same ones bit for bit: only the maths library (exp,
// log, cos, cosh, tanh; sqrt is exact everywhere) can make them differ. Beside
// each scenario, each of those five functions is also called once on its own,
// on a double argument in the range the model gives it, to show how often the
// libraries differ before the model rounds their results to float. For each
// accepted scenario the spread the page draws is compared too: the motion at
// a probability, the band's edges (the motion at the probabilities of one
// standard deviation either side), epsilon and the chance of exceeding a
// level.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <orvika/coefficient_table.hpp>
#include <orvika/motion_stats.hpp>
#include <orvika/report_format.hpp>
#include <orvika/scenario.hpp>

namespace {

using namespace orvika;

struct Random {
    std::uint64_t state;
    std::uint64_t next() {  // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    float unit() { return static_cast<float>(next() >> 40) * 0x1p-24f; }  // [0, 1)
    float between(float low, float high) { return low + unit() * (high - low); }
    double wide(double low, double high) {
        return low + static_cast<double>(next() >> 11) * 0x1p-53 * (high - low);
    }
};

constexpr std::size_t function_count = 5;
constexpr std::array<std::string_view, function_count> function_names = {"exp", "log", "cos", "cosh",
                                                                         "tanh"};

std::array<double, function_count> call_functions(Random& random) {
    return {std::exp(random.wide(-20.0, 3.0)), std::log(random.wide(0.05, 400.0)),
            std::cos(random.wide(0.0, 1.6)), std::cosh(random.wide(0.0, 45.0)),
            std::tanh(random.wide(0.0, 10.0))};
}

// Scenarios the checks accept, over the ranges engineers use: distances
// crowded towards the fault, R_JB and Z_TOR within R_Rup, the three fault
// styles, measured and inferred velocities, Z1 given or defaulted.
ScenarioRecord make_scenario(Random& random) {
    ScenarioRecord s;
    s.PERIOD = table_periods()[random.next() % table_periods().size()];
    s.M = random.between(3.0f, 8.5f);
    const float u = random.unit();
    s.R_Rup = 0.1f + u * u * u * 300.0f;
    s.R_JB = s.R_Rup * random.unit();
    s.Z_TOR = random.unit() * (s.R_Rup < 20.0f ? s.R_Rup : 20.0f);
    s.R_x = (2.0f * random.unit() - 1.0f) * (s.R_Rup + 10.0f);
    s.V_S30 = random.between(150.0f, 1500.0f);
    s.F_VS = random.unit() < 0.5f ? 0.0f : 1.0f;
    s.Z1 = random.unit() < 0.3f ? -999.0f : random.between(0.0f, 1500.0f);
    s.DIP = random.between(10.0f, 90.0f);
    const std::uint64_t style = random.next() % 3;
    s.F_RV = style == 1 ? 1.0f : 0.0f;
    s.F_NM = style == 2 ? 1.0f : 0.0f;
    return s;
}

constexpr std::size_t line_bytes = 125;
static_assert(line_bytes == result_line_width);

struct Entry {
    std::uint8_t status;
    std::array<std::uint32_t, 7> bits;  // Z1, then the six results
    std::array<char, line_bytes> line;  // the result line without its CR LF; blanks if none
    std::array<std::uint64_t, function_count> functions;  // the five calls' bits
    std::array<std::uint32_t, 5> spread;  // the spread's bits (spread_names); 0 if not accepted
};

constexpr std::array<std::string_view, 5> spread_names = {"quantile", "band low", "band high", "epsilon",
                                                          "exceedance"};

// The page's spread for one scenario's results, at a probability and a level
// made with double and float +, *, / only.
std::array<float, 5> spread_of(const ModelResults& r, double p, float factor) {
    const double one_sigma = standard_normal_upper_tail(1.0);
    const float level = r.PSA * factor;
    return {motion_quantile(r.PSA, r.Total_Sigma, p), motion_quantile(r.PSA, r.Total_Sigma, one_sigma),
            motion_quantile(r.PSA, r.Total_Sigma, 1.0 - one_sigma), motion_epsilon(r.PSA, r.Total_Sigma, level),
            exceedance_probability(r.PSA, r.Total_Sigma, level)};
}

int write(std::size_t count, std::uint64_t seed, const char* path) {
    Random random{seed};
    std::vector<ScenarioRecord> in(count);
    std::vector<std::array<double, function_count>> calls(count);
    std::vector<double> probabilities(count);
    std::vector<float> factors(count);
    for (std::size_t i = 0; i < count; ++i) {
        in[i] = make_scenario(random);
        calls[i] = call_functions(random);
        probabilities[i] = random.wide(0.001, 0.999);
        factors[i] = random.between(0.05f, 20.0f);
    }
    std::vector<ScenarioOutcome> out(count);
    evaluate_scenarios(in, out);

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return 1;
    for (std::size_t i = 0; i < count; ++i) {
        const ScenarioOutcome& o = out[i];
        const ModelResults& r = o.results;
        Entry e{};
        e.status = static_cast<std::uint8_t>(o.status);
        const float values[7] = {o.Z1, r.PSA_Ref, r.PSA, r.NL0, r.Tau, r.Sigma_N0, r.Total_Sigma};
        for (std::size_t k = 0; k < 7; ++k) e.bits[k] = std::bit_cast<std::uint32_t>(values[k]);
        for (std::size_t k = 0; k < function_count; ++k) {
            e.functions[k] = std::bit_cast<std::uint64_t>(calls[i][k]);
        }
        e.line.fill(' ');
        if (o.status == ScenarioStatus::ok) {
            const std::string line = format_result_line(in[i], o);
            std::memcpy(e.line.data(), line.data(), line_bytes);
            const std::array<float, 5> spread = spread_of(r, probabilities[i], factors[i]);
            for (std::size_t k = 0; k < spread.size(); ++k) e.spread[k] = std::bit_cast<std::uint32_t>(spread[k]);
        }
        std::fwrite(&e, sizeof e, 1, file);
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

std::vector<Entry> read_entries(const char* path) {
    std::vector<Entry> entries;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return entries;
    Entry e;
    while (std::fread(&e, sizeof e, 1, file) == 1) entries.push_back(e);
    std::fclose(file);
    return entries;
}

// Distance in units in the last place between two finite floats of one sign.
std::uint32_t ulps(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

int compare(const char* native_path, const char* wasm_path) {
    const std::vector<Entry> a = read_entries(native_path);
    const std::vector<Entry> b = read_entries(wasm_path);
    if (a.empty() || a.size() != b.size()) {
        std::fprintf(stderr, "maths_agreement: %zu and %zu scenarios\n", a.size(), b.size());
        return 1;
    }
    constexpr std::array<std::string_view, 7> names = {"Z1", "PSA_Ref", "PSA", "NL0", "Tau",
                                                       "Sigma_N0", "Total_Sigma"};
    std::array<std::size_t, 7> differ{};
    std::array<std::uint32_t, 7> worst{};
    std::size_t statuses = 0, scenarios = 0, lines = 0, fields = 0, accepted = 0;
    std::array<std::size_t, spread_names.size()> spread_differ{};
    std::array<std::uint32_t, spread_names.size()> spread_worst{};
    std::array<std::size_t, function_count> calls_differ{};
    std::array<std::uint64_t, function_count> calls_worst{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t k = 0; k < function_count; ++k) {
            const std::uint64_t x = a[i].functions[k], y = b[i].functions[k];
            if (x == y) continue;
            ++calls_differ[k];
            calls_worst[k] = std::max(calls_worst[k], x > y ? x - y : y - x);
        }
        if (a[i].status != b[i].status) ++statuses;
        if (a[i].status == 0) ++accepted;
        bool any = false;
        for (std::size_t k = 0; k < 7; ++k) {
            if (a[i].bits[k] == b[i].bits[k]) continue;
            ++differ[k];
            worst[k] = std::max(worst[k], ulps(a[i].bits[k], b[i].bits[k]));
            if (k > 0) any = true;
        }
        if (any) ++scenarios;
        if (a[i].line != b[i].line) ++lines;
        for (std::size_t k = 0; k < spread_names.size(); ++k) {
            if (a[i].spread[k] == b[i].spread[k]) continue;
            ++spread_differ[k];
            spread_worst[k] = std::max(spread_worst[k], ulps(a[i].spread[k], b[i].spread[k]));
        }
        // The 18 fields of the result layout, by their widths.
        static constexpr int widths[18] = {7, 5, 8, 8, 8, 7, 5, 7, 5, 5, 5, 7, 8, 8, 8, 8, 8, 8};
        std::size_t at = 0;
        for (int w : widths) {
            if (std::memcmp(&a[i].line[at], &b[i].line[at], static_cast<std::size_t>(w)) != 0) ++fields;
            at += static_cast<std::size_t>(w);
        }
    }
    std::printf("scenarios: %zu (accepted %zu), statuses that differ: %zu\n", a.size(), accepted, statuses);
    std::printf("scenarios with any of the six results different in any bit: %zu\n", scenarios);
    for (std::size_t k = 0; k < 7; ++k) {
        std::printf("  %-11s differs in %zu (at most %u ulp)\n", std::string(names[k]).c_str(),
                    differ[k], worst[k]);
    }
    std::printf("result lines that differ: %zu; printed fields that differ: %zu of %zu\n", lines,
                fields, accepted * 18);
    std::printf("the spread of the accepted scenarios, floats that differ:");
    for (std::size_t k = 0; k < spread_names.size(); ++k) {
        std::printf(" %s %zu (at most %u ulp)%s", std::string(spread_names[k]).c_str(), spread_differ[k],
                    spread_worst[k], k + 1 < spread_names.size() ? "," : "\n");
    }
    std::printf("the maths functions alone, %zu calls each, double results that differ:", a.size());
    for (std::size_t k = 0; k < function_count; ++k) {
        std::printf(" %s %zu (at most %llu ulp)%s", std::string(function_names[k]).c_str(),
                    calls_differ[k], static_cast<unsigned long long>(calls_worst[k]),
                    k + 1 < function_count ? "," : "\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "write") {
        return write(static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)),
                     std::strtoull(argv[3], nullptr, 10), argv[4]);
    }
    if (args.size() == 3 && args[0] == "compare") return compare(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: maths_agreement write COUNT SEED FILE\n"
                 "       maths_agreement compare NATIVE_FILE WASM_FILE\n");
    return 2;
}
