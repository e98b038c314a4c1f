// The native batch API's answer for what the explorer page shows: one
// scenario at each of the table's 24 periods. The 11 inputs are given in file
// order without PERIOD (M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x) as
// text and read with the program's number conversion, as the page reads them.
// One line per period, tab-separated: PERIOD, status, Z1 used, the six
// results (each %.9g, which names a float exactly), the message.

#include <array>
#include <cstdio>
#include <span>

#include <orvika/coefficient_table.hpp>
#include <orvika/number_text.hpp>
#include <orvika/scenario.hpp>

namespace {

void print(float v) { std::printf("\t%.9g", static_cast<double>(v)); }

}  // namespace

int main(int argc, char** argv) {
    using namespace orvika;
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() != 12) {
        std::fprintf(stderr, "usage: print_periods M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n");
        return 2;
    }
    ScenarioRecord base;
    float* const targets[] = {&base.M,   &base.F_RV, &base.F_NM,  &base.Z_TOR,
                              &base.DIP, &base.V_S30, &base.F_VS, &base.Z1,
                              &base.R_Rup, &base.R_JB, &base.R_x};
    for (std::size_t i = 0; i < std::size(targets); ++i) {
        if (convert_number(args[i + 1], *targets[i]).status != NumberResult::Status::ok) {
            std::fprintf(stderr, "print_periods: cannot read %s\n", args[i + 1]);
            return 2;
        }
    }
    std::array<ScenarioRecord, table_row_count> records;
    for (std::size_t row = 0; row < records.size(); ++row) {
        records[row] = base;
        records[row].PERIOD = table_periods()[row];
    }
    std::array<ScenarioOutcome, table_row_count> outcomes;
    evaluate_scenarios(records, outcomes);
    for (std::size_t row = 0; row < records.size(); ++row) {
        const ScenarioOutcome& o = outcomes[row];
        std::printf("%.9g\t%d", static_cast<double>(records[row].PERIOD), static_cast<int>(o.status));
        print(o.Z1);
        for (float v : {o.results.PSA_Ref, o.results.PSA, o.results.NL0, o.results.Tau,
                        o.results.Sigma_N0, o.results.Total_Sigma}) {
            print(v);
        }
        std::printf("\t%s\n", scenario_message(records[row], o).c_str());
    }
    return 0;
}
