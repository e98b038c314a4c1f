// make_scenarios N: writes a scenario file of N valid records to standard
// output, one record per line after the first line that the program skips.
// Deterministic: the same N always gives the same bytes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/scenario_records.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make_scenarios N\n", stderr);
        return 2;
    }
    char* end = nullptr;
    unsigned long long count = std::strtoull(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0') {
        std::fputs("make_scenarios: N must be a whole number\n", stderr);
        return 2;
    }
    orvika::bench::ScenarioGenerator generator;
    std::string block = "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n";
    for (unsigned long long i = 0; i < count; ++i) {
        orvika::bench::append_record(generator, block);
        block.push_back('\n');
        if (block.size() > (1u << 20)) {
            if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) return 1;
            block.clear();
        }
    }
    if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
