// The batch API's wall time on records from a file (raw float32, 12 per
// scenario in file order), best of five, for each thread count given: the C++
// side of bench/python_package.py, on exactly the scenarios the package is
// timed on.
//
//     time_batch_records FILE THREADS...   prints "threads ns_per_scenario"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <orvika/scenario.hpp>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE THREADS...\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<orvika::ScenarioRecord> records(bytes.size() / sizeof(orvika::ScenarioRecord));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const char* p = bytes.data() + i * sizeof(orvika::ScenarioRecord);
        float v[12];
        std::copy(p, p + sizeof v, reinterpret_cast<char*>(v));
        records[i] = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]};
    }
    std::vector<orvika::ScenarioOutcome> outcomes(records.size());
    for (int a = 2; a < argc; ++a) {
        const auto threads = static_cast<unsigned>(std::atoi(argv[a]));
        double best = 1e300;
        for (int repeat = 0; repeat < 5; ++repeat) {
            const auto start = std::chrono::steady_clock::now();
            if (threads == 1) {
                orvika::evaluate_scenarios(records, outcomes);
            } else {
                orvika::evaluate_scenarios(records, outcomes, threads);
            }
            const std::chrono::duration<double, std::nano> took =
                std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        std::printf("%u %.1f\n", threads, best / static_cast<double>(records.size()));
    }
    return 0;
}
