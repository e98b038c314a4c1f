// The C++ batch API on records given as raw float32 bytes on standard input
// (12 per scenario, file order), outcomes out as raw bytes on standard output
// (six results, Z1, status as one float each): what the package's evaluate
// must match bit for bit.

#include <cstdio>
#include <vector>

#include <orvika/scenario.hpp>

int main() {
    std::vector<orvika::ScenarioRecord> records;
    orvika::ScenarioRecord record;
    while (std::fread(&record, sizeof record, 1, stdin) == 1) records.push_back(record);
    std::vector<orvika::ScenarioOutcome> outcomes(records.size());
    orvika::evaluate_scenarios(records, outcomes);
    for (const orvika::ScenarioOutcome& o : outcomes) {
        const float row[8] = {o.results.PSA_Ref, o.results.PSA, o.results.NL0,
                              o.results.Tau,     o.results.Sigma_N0, o.results.Total_Sigma,
                              o.Z1,              static_cast<float>(o.status)};
        std::fwrite(row, sizeof row, 1, stdout);
    }
    return 0;
}
