// A run on every CPU the process may use gives the very bytes of a run on
// one CPU: standard output, standard error, the exit status and every file
// left, for a scenario file of 100,000 plain records with one line of another
// kind put in: each kind of line that ties a record to the one before, ends
// the file's records, ends the run or is a run-time error, at a random line,
// at the first and the last line of a chunk of lines handed to the workers,
// and at the last line of the file. The dialogue gives the same scenario file
// again after it ends, so the position left in it is compared too.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/scenario_records.hpp"
#include "core/plain_records.hpp"
#include "tests/support/run_orvika.hpp"

namespace orvika::test {
namespace {

constexpr int record_count = 100'000;

// The file's lines (without line ends): the first line, then the records.
std::vector<std::string> plain_file_lines() {
    std::vector<std::string> lines{"PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x"};
    bench::ScenarioGenerator generator;
    for (int i = 0; i < record_count; ++i) {
        std::string line;
        bench::append_record(generator, line);
        lines.push_back(std::move(line));
    }
    return lines;
}

const std::vector<std::string>& base_lines() {
    static const std::vector<std::string> lines = plain_file_lines();
    return lines;
}

// The index of the first line of the workers' second chunk: the chunks start
// after the first line, and each takes the whole lines that end within
// record_chunk_bytes of its start.
std::size_t second_chunk_first_line() {
    const std::vector<std::string>& lines = base_lines();
    const std::size_t start = lines[0].size() + 1;
    std::size_t at = start;
    std::size_t i = 1;
    while (at + lines[i].size() + 1 <= start + record_chunk_bytes) at += lines[i++].size() + 1;
    return i;
}

struct Anomaly {
    const char* kind;
    std::vector<std::string> replacement;  // lines put in place of one record's line
};

const std::vector<Anomaly>& anomalies() {
    static const std::vector<Anomaly> all = {
        {"null", {"0.2,,1,0,3,45,760,0,-999,20,18.5,18.5"}},
        {"null_repeat", {"0.2 2* 0 3 45 760 0 -999 20 18.5 18.5"}},
        {"value_repeat", {"0.2 6.5 2*0 3 45 760 0 -999 20 18.5 18.5"}},
        {"slash", {"0.5 6.5 1 0 3 45 /"}},
        {"quote", {"0.2 6.5 1 0 3 45 '760' 0 -999 20 18.5 18.5"}},
        {"over_two_lines", {"0.2 6.5 1 0 3 45", "760 0 -999 20 18.5 18.5"}},
        {"blank_line", {"", "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5"}},
        {"cr_alone", {"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r1 2 3"}},
        {"period_out_of_range", {"12 6.5 1 0 3 45 760 0 -999 20 18.5 18.5"}},
        {"period_not_in_table", {"0.33 6.5 1 0 3 45 760 0 -999 20 18.5 18.5"}},
        {"fault_flags", {"0.2 6.5 1 1 3 45 760 0 -999 20 18.5 18.5"}},
        {"r_jb_above_r_rup", {"0.2 6.5 1 0 3 45 760 0 -999 20 25 18.5"}},
        {"r_rup_below_z_tor", {"0.2 6.5 1 0 30 45 760 0 -999 20 18.5 18.5"}},
        {"cosh_range", {"0.2 100 1 0 3 45 760 0 -999 20 18.5 18.5"}},
        {"invalid_character", {"0.2 6.5 1 0 3 45 760x 0 -999 20 18.5 18.5"}},
        {"out_of_range_value", {"0.2 6.5 1 0 3 45 1e50 0 -999 20 18.5 18.5"}},
        {"text_after_twelfth", {"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5 and then words"}},
        {"end_inside_record", {"0.2 6.5 1 0 3"}},
        // The null keeps the Z1 the record before left in the store: its
        // default for V_S30 760, not the -999 it read.
        {"null_z1_after_default",
         {"0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5", "0.2,6.5,1,0,3,45,400,0,,20,18.5,18.5"}},
    };
    return all;
}

std::string file_with(std::size_t line, const Anomaly& anomaly) {
    std::string bytes;
    const std::vector<std::string>& lines = base_lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == line) {
            for (const std::string& put : anomaly.replacement) bytes.append(put).push_back('\n');
        } else {
            bytes.append(lines[i]).push_back('\n');
        }
    }
    return bytes;
}

struct Run {
    RunOutput output;
    std::map<std::string, std::string> files;
};

constexpr const char* usual_dialogue = "in.txt\nold.txt\nin.txt\nsecond.txt\nq\n";

Run run_on(const std::string& scenarios, bool one_cpu, const char* dialogue = usual_dialogue) {
    TempDir dir;
    lay_out(dir.path, {{"in.txt", scenarios}, {"old.txt", "ten\nlines\nof\nan\nolder\nreport\n"}});
    Run run;
    run.output = run_orvika(dir.path, dialogue, std::chrono::seconds(120), one_cpu);
    run.files = files_in(dir.path);
    return run;
}

void expect_same_runs(const std::string& scenarios, const char* dialogue = usual_dialogue) {
    const Run all = run_on(scenarios, false, dialogue);
    const Run one = run_on(scenarios, true, dialogue);
    ASSERT_FALSE(all.output.timed_out);
    ASSERT_FALSE(one.output.timed_out);
    EXPECT_EQ(all.output.exit_status, one.output.exit_status);
    EXPECT_EQ(all.output.signal, one.output.signal);
    EXPECT_EQ(all.output.out, one.output.out);
    EXPECT_EQ(all.output.err, one.output.err);
    ASSERT_EQ(all.files.size(), one.files.size());
    for (const auto& [name, bytes] : one.files) {
        auto it = all.files.find(name);
        ASSERT_NE(it, all.files.end()) << name;
        // Not EXPECT_EQ on the bytes: a report is megabytes.
        EXPECT_TRUE(it->second == bytes) << name << " differs (" << it->second.size() << " bytes against "
                                         << bytes.size() << ")";
    }
    // The usual runs do reach the records: many lines overwrite the old report.
    if (dialogue == usual_dialogue) {
        EXPECT_GT(one.files.at("old.txt").size(), 10'000u);
    }
}

// Deterministic "random" lines, one per kind.
std::size_t random_line(std::size_t kind) {
    std::uint64_t z = 0x9e3779b97f4a7c15u * (kind + 1);
    z = (z ^ (z >> 31)) * 0xbf58476d1ce4e5b9u;
    return 2 + static_cast<std::size_t>(z % (record_count - 2));
}

class EveryKind : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EveryKind, AtARandomLine) {
    const Anomaly& anomaly = anomalies()[GetParam()];
    expect_same_runs(file_with(random_line(GetParam()), anomaly));
}

TEST_P(EveryKind, AtTheFirstLineOfAChunk) {
    expect_same_runs(file_with(second_chunk_first_line(), anomalies()[GetParam()]));
}

TEST_P(EveryKind, AtTheLastLineOfAChunk) {
    expect_same_runs(file_with(second_chunk_first_line() - 1, anomalies()[GetParam()]));
}

TEST_P(EveryKind, AtTheLastLine) {
    expect_same_runs(file_with(base_lines().size() - 1, anomalies()[GetParam()]));
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::Range<std::size_t>(0, anomalies().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& kind) {
                             return std::string(anomalies()[kind.param].kind);
                         });

TEST(EveryCpu, PlainFileMatchesOneCpu) { expect_same_runs(file_with(0, {"first", {"a first line"}})); }

// The report written over the scenario file as it is read: the lines read
// depend on when each piece of the report goes out.
TEST(EveryCpu, ReportOnTheScenarioFileMatchesOneCpu) {
    expect_same_runs(file_with(0, {"first", {"a first line"}}), "in.txt\nin.txt\nq\n");
}

// Anomalies close together, in and across chunks: the sequential steps take
// over and hand back again and again.
TEST(EveryCpu, ManyAnomaliesMatchOneCpu) {
    std::vector<std::string> lines = base_lines();
    const std::size_t boundary = second_chunk_first_line();
    for (std::size_t i = 5; i + 2 < lines.size(); i += 997) lines[i] = "0.2,,1,0,3,45,760,0,-999,20,18.5,18.5";
    for (std::size_t i = boundary - 3; i < boundary + 3; ++i) lines[i] = "0.3 6.5 1 0 3 45 760 0 -999 20 18.5 18.5 7";
    lines[boundary - 1] = "0.2 6.5 1 0 3 45";  // its record ends on the chunk's first line
    for (std::size_t i = 3 * boundary; i < 3 * boundary + 40; i += 2) lines[i] = "0.4 7 /";
    std::string bytes;
    for (const std::string& line : lines) bytes.append(line).push_back('\n');
    expect_same_runs(bytes);
}

}  // namespace
}  // namespace orvika::test
