// Evaluates the model for one scenario through the installed library: first
// by the record step (evaluate_scenario, the value-returning call every
// front end uses), then through the batch API on two threads, then as the
// program's job on a one-record scenario file in memory. Prints the six
// results of each with nine significant digits (every bit of a float) and the
// six result fields of the program's report line. Last, reads a sites file
// from memory with the library's site reader.

#include <cstdio>
#include <string>

#include <orvika/file_pair.hpp>
#include <orvika/memory_port.hpp>
#include <orvika/report_format.hpp>
#include <orvika/scenario.hpp>
#include <orvika/sites.hpp>

namespace {

void print_results(const char* source, const orvika::ModelResults& r, const std::string& line) {
    std::printf("%s\n", source);
    const char* names[] = {"PSA_Ref", "PSA", "NL0", "Tau", "Sigma_N0", "Total_Sigma"};
    const float values[] = {r.PSA_Ref, r.PSA, r.NL0, r.Tau, r.Sigma_N0, r.Total_Sigma};
    for (int i = 0; i < 6; ++i) std::printf("  %-11s %.9g\n", names[i], static_cast<double>(values[i]));
    // The last six of the line's 18 fields, 8 characters each.
    std::printf("  report fields: %s\n", line.substr(orvika::result_line_width - 48).c_str());
}

}  // namespace

int main() {
    // PERIOD 0.2 s, M 6.5, reverse, Z_TOR 3 km, DIP 45, V_S30 760 m/s, F_VS 0,
    // Z1 40.5 m, R_Rup 20 km, R_JB 18.5 km, R_x 18.5 km, in file order.
    const orvika::ScenarioRecord record{0.2f, 6.5f, 1.0f, 0.0f, 3.0f, 45.0f, 760.0f, 0.0f, 40.5f,
                                        20.0f, 18.5f, 18.5f};

    const orvika::ScenarioOutcome outcome = orvika::evaluate_scenario(record);
    if (outcome.status != orvika::ScenarioStatus::ok) {
        std::fprintf(stderr, "%s\n", orvika::scenario_message(record, outcome).c_str());
        return 1;
    }
    print_results("evaluate_scenario", outcome.results, orvika::format_result_line(record, outcome));

    orvika::ScenarioOutcome batch{};
    orvika::evaluate_scenarios({&record, 1}, {&batch, 1}, 2);
    print_results("evaluate_scenarios", batch.results, orvika::format_result_line(record, batch));

    orvika::MemoryPort scenarios("PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n"
                                 "0.2 6.5 1 0 3 45 760 0 40.5 20 18.5 18.5\n");
    orvika::MemoryPort report("");
    const orvika::FilePairOutcome job = orvika::run_file_pair(scenarios, report);
    if (job.status != orvika::FilePairStatus::finished || job.result_lines != 1) {
        std::fprintf(stderr, "run_file_pair: %s %s\n", std::string(orvika::status_name(job.status)).c_str(),
                     job.message.c_str());
        return 1;
    }
    // The report's third line, without its CR LF.
    const std::size_t third = report.output.find('\n', report.output.find('\n') + 1) + 1;
    const std::string line = report.output.substr(third, orvika::result_line_width);
    std::printf("run_file_pair\n  report fields: %s\n", line.substr(orvika::result_line_width - 48).c_str());

    const orvika::SitesRead sites = orvika::read_sites("east,north,V_S30\n0,0,760\n5,-2.5,400\n");
    if (!sites.ok() || sites.sites.size() != 2) {
        std::fprintf(stderr, "read_sites: %s\n", sites.error.c_str());
        return 1;
    }
    std::printf("read_sites: %zu sites\n", sites.sites.size());
    return 0;
}
