// Evaluates the model for one scenario through the installed library, once by
// orvika_wex with the inputs prepared by hand and once through the batch API
// with the program's checks, and prints the six results of each twice: with
// nine significant digits (every bit of a float) and as the six result fields
// of the program's report.

#include <cstdint>
#include <cstdio>

#include <orvika/core/scenario_batch.hpp>
#include <orvika/model/coefficient_table.hpp>
#include <orvika/driver/orvika_wex.hpp>
#include <orvika/textio/format_fixed.hpp>

namespace {

// The table row whose period is PERIOD, as the program finds it; 0 for none.
std::int32_t period_row(float PERIOD) {
    for (std::int32_t row = 1; row <= orvika::coef_rows; ++row)
        if (orvika::coefficient(orvika::column::period, row) == PERIOD) return row;
    return 0;
}

struct Results {
    float PSA_Ref, PSA, NL0, Tau, Sigma_N0, Total_Sigma;
};

void print_results(const char* source, const Results& r) {
    std::printf("%s\n", source);
    const char* names[] = {"PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma"};
    const float values[] = {r.PSA_Ref, r.PSA, r.NL0, r.Tau, r.Sigma_N0, r.Total_Sigma};
    char fields[6 * 8 + 1] = {};
    for (int i = 0; i < 6; ++i) {
        std::printf("  %-11s %.9g\n", names[i], static_cast<double>(values[i]));
        orvika::format_fixed(values[i], 8, 4, fields + 8 * i);
    }
    std::printf("  report fields: %s\n", fields);
}

}  // namespace

int main() {
    // PERIOD 0.2 s, M 6.5, reverse, Z_TOR 3 km, DIP 45, V_S30 760 m/s, F_VS 0,
    // Z1 40.5 m, R_Rup 20 km, R_JB 18.5 km, R_x 18.5 km.
    const std::int32_t PeriodIndex = period_row(0.2f);
    const float M = 6.5f, F_RV = 1.0f, F_NM = 0.0f, Z_TOR = 3.0f, DIP = 45.0f;
    const float V_S30 = 760.0f, F_VS = 0.0f, Z1 = 40.5f;
    const float R_Rup = 20.0f, R_JB = 18.5f, R_x = 18.5f;
    const float F_VS0 = F_VS == 0.0f ? 1.0f : 0.0f;  // the program's derived flag
    if (PeriodIndex == 0) {
        std::fprintf(stderr, "0.2 s is not in the coefficient table\n");
        return 1;
    }

    Results r{};
    orvika::orvika_wex(PeriodIndex, M, R_Rup, R_JB, R_x, V_S30, F_VS0, F_VS, Z1, DIP, Z_TOR, F_RV,
                       F_NM, r.PSA_Ref, r.PSA, r.NL0, r.Tau, r.Sigma_N0, r.Total_Sigma);
    print_results("orvika_wex", r);

    // The same scenario as a record in file order; the batch finds the row,
    // derives F_VS0 and checks the record itself.
    const orvika::ScenarioRecord record{0.2f, M, F_RV, F_NM, Z_TOR, DIP, V_S30, F_VS, Z1,
                                        R_Rup, R_JB, R_x};
    orvika::ScenarioOutcome outcome{};
    orvika::evaluate_scenarios({&record, 1}, {&outcome, 1}, 2);
    if (outcome.status != orvika::ScenarioStatus::ok) {
        std::fprintf(stderr, "%s\n", orvika::scenario_message(record, outcome).c_str());
        return 1;
    }
    const orvika::WexResults& b = outcome.results;
    print_results("evaluate_scenarios", {b.PSA_Ref, b.PSA, b.NL0, b.Tau, b.Sigma_N0, b.Total_Sigma});
    return 0;
}
