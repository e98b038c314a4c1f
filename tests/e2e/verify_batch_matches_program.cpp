// The batch API gives the program's own bits: the real program runs on a
// generated file of a few thousand accepted scenarios (every period, default
// and given Z1, both sides of the hanging wall, every style of faulting), and
// each of its result lines must equal the line formatted from the batch's
// results for the same floats. The values are written in their shortest
// round-trip form, so the program reads back exactly the floats the batch got.

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <orvika/scenario.hpp>
#include "model/coefficient_table.hpp"
#include <orvika/memory_port.hpp>
#include "tests/support/run_orvika.hpp"
#include "textio/write_line.hpp"

namespace orvika::test {
namespace {

constexpr std::size_t scenario_count = 4000;

std::vector<ScenarioRecord> generate() {
    std::mt19937 rng(20260707);
    const auto u = [&rng](double lo, double hi) {
        return static_cast<float>(std::uniform_real_distribution<double>(lo, hi)(rng));
    };
    std::vector<ScenarioRecord> list(scenario_count);
    for (std::size_t i = 0; i < scenario_count; ++i) {
        ScenarioRecord& r = list[i];
        r.PERIOD = coefficient(column::period, static_cast<std::int32_t>(i % coef_rows) + 1);
        r.M = u(3.5, 8.5);
        const std::size_t style = (i / coef_rows) % 4;  // strike-slip, reverse, normal, half each
        r.F_RV = style == 1 ? 1.0f : style == 3 ? 0.5f : 0.0f;
        r.F_NM = style == 2 ? 1.0f : style == 3 ? 0.5f : 0.0f;
        r.Z_TOR = i % 7 == 0 ? 0.0f : u(0, 15);
        r.DIP = i % 5 == 0 ? 90.0f : u(10, 90);
        r.V_S30 = u(150, 1600);
        r.F_VS = static_cast<float>((i / 3) % 2);
        r.Z1 = i % 3 == 0 ? -999.0f : u(0, 3000);
        r.R_Rup = u(r.Z_TOR, 300);
        r.R_JB = i % 11 == 0 ? r.R_Rup : u(0, r.R_Rup);
        r.R_x = i % 2 == 0 ? u(-r.R_Rup, 0) : u(0, r.R_Rup);  // both walls
    }
    return list;
}

void append_shortest(std::string& out, float x) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x).ptr;
    out.append(text, end);
}

std::string scenario_file(const std::vector<ScenarioRecord>& list) {
    std::string file = "generated scenarios\n";
    for (const ScenarioRecord& r : list) {
        for (const float x : {r.PERIOD, r.M, r.F_RV, r.F_NM, r.Z_TOR, r.DIP, r.V_S30, r.F_VS, r.Z1,
                              r.R_Rup, r.R_JB, r.R_x}) {
            append_shortest(file, x);
            file.push_back(' ');
        }
        file.back() = '\n';
    }
    return file;
}

std::string result_line(const ScenarioRecord& r, const ScenarioOutcome& o) {
    MemoryPort port("", 9);
    const ModelResults& w = o.results;
    write_fixed_line(port, result_layout,
                     {r.PERIOD, r.M, r.R_Rup, r.R_JB, r.R_x, r.V_S30, r.F_VS, o.Z1, r.F_RV, r.F_NM,
                      r.Z_TOR, r.DIP, w.PSA_Ref, w.PSA, w.NL0, w.Tau, w.Sigma_N0, w.Total_Sigma},
                     Place{"test"});
    return port.output;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

TEST(BatchMatchesProgram, EveryResultLineEqualsTheLineFromTheBatch) {
    const std::vector<ScenarioRecord> list = generate();
    std::vector<ScenarioOutcome> outcomes(list.size());
    evaluate_scenarios(list, outcomes, 4);
    for (std::size_t i = 0; i < list.size(); ++i) {
        ASSERT_EQ(outcomes[i].status, ScenarioStatus::ok)
            << "scenario " << i << ": " << scenario_message(list[i], outcomes[i]);
    }

    TempDir dir;
    write_file(dir.path / "in", scenario_file(list));
    const RunOutput run = run_orvika(dir.path, "in\nout\nq\n", std::chrono::seconds(60));
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::vector<std::string> report = lines_of(read_file(dir.path / "out"));
    ASSERT_EQ(report.size(), list.size() + 2);

    int differing = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string want = result_line(list[i], outcomes[i]);
        if (report[i + 2] != want && ++differing <= 5) {
            ADD_FAILURE() << "scenario " << i << "\nprogram: " << report[i + 2]
                          << "batch:   " << want;
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace orvika::test
