// A run on every CPU the process may use gives the very bytes of a run on
// one CPU: standard output, standard error, the exit status and every file
// left, for a scenario file of 100,000 plain records with one line of another
// kind put in: each kind of line that ties a record to the one before, ends
// the file's records, ends the run or is a run-time error, at a random line,
// at the first and the last line of a chunk of lines handed to the workers,
// and at the last line of the file. The dialogue gives the same scenario file
// again after it ends, so the position left in it is compared too.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "bench/scenario_records.hpp"
#include "core/plain_records.hpp"
#include "tests/support/run_orvika.hpp"
#include "tests/support/stopped_child.hpp"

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

void expect_same(const Run& all, const Run& one) {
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
}

void expect_same_runs(const std::string& scenarios, const char* dialogue = usual_dialogue) {
    const auto all = run_on(scenarios, false, dialogue);
    const auto one = run_on(scenarios, true, dialogue);
    expect_same(all, one);
    if (::testing::Test::HasFatalFailure()) return;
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

// The program as a user starts it from a shell, with what it inherits: a
// FIFO, a pipe whose reader goes or stops reading, descriptors closed,
// signals ignored, a file size limit, a file that grows while it runs. Each
// run on every CPU against one.

const std::string first_prompt = "Give Input File Name (q to quit): ";
const std::string second_prompt = "Give Output File Name: ";

struct Steered {
    std::vector<FileSpec> files;
    std::vector<std::string> fifos;      // made before the run
    std::string shell = "exec \"$0\"";  // sets up what the program inherits, then execs it ($0)
    std::string input;                   // the console input; it ends after this unless steered
    // Drives the run while it goes (a change of a file, a signal, more input,
    // the end of the input); what it returns is kept as the file "(read)".
    std::function<std::string(Child&, const fs::path&)> steer;
    double time_limit = 60;
    bool lowest_priority = false;  // the run at nice 19
};

Run run_steered(const Steered& s, bool one_cpu) {
    TempDir dir;
    lay_out(dir.path, s.files);
    for (const std::string& fifo : s.fifos) EXPECT_EQ(::mkfifo((dir / fifo).c_str(), 0600), 0) << fifo;
    ChildSetup setup;
    setup.program = "/bin/sh";
    setup.args = {"-c", s.shell, orvika_bin()};
    setup.cwd = dir.path.string();
    setup.stdin_bytes = s.input;
    setup.hold_input = static_cast<bool>(s.steer);
    setup.one_cpu = one_cpu;
    setup.lowest_priority = s.lowest_priority;
    Child child(setup);
    std::string read;
    if (s.steer) read = s.steer(child, dir.path);
    child.end_input();
    const ChildResult r = child.wait(s.time_limit);
    Run run;
    run.output = {r.out, r.err, r.exited ? r.status : -1, r.signal, r.timed_out};
    // A FIFO left is no file to read: reading it would wait for a writer.
    for (const std::string& fifo : s.fifos) {
        struct stat info {};
        run.files[fifo] = ::lstat((dir / fifo).c_str(), &info) == 0 && S_ISFIFO(info.st_mode) ? "(a FIFO)" : "(not a FIFO)";
        fs::remove(dir / fifo);
    }
    for (auto& [name, bytes] : files_in(dir.path)) run.files[name] = std::move(bytes);
    if (s.steer) run.files["(read)"] = read;
    return run;
}

std::string file_of(const std::vector<std::string>& lines, bool last_line_end = true) {
    std::string bytes;
    for (const std::string& line : lines) bytes.append(line).push_back('\n');
    if (!last_line_end) bytes.pop_back();
    return bytes;
}

// The first `records` records of the usual file.
std::vector<std::string> first_lines(std::size_t records) {
    return {base_lines().begin(), base_lines().begin() + static_cast<std::ptrdiff_t>(records + 1)};
}

std::size_t line_count(const std::string& bytes) { return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')); }

void append_to(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

// Waits for `ready`, for 20 seconds at most.
template <typename Ready>
bool wait_until(Child& child, Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (!child.pump(1) || std::chrono::steady_clock::now() > deadline) return ready();
    }
    return true;
}

// True once a thread of `pid` sleeps in a pipe's write (its wchan), or, where
// the kernel hides the wchan, at once.
bool a_write_waits(pid_t pid) {
    std::error_code error;
    bool hidden = true;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "wchan");
        std::string wchan;
        std::getline(in, wchan);
        if (!wchan.empty() && wchan != "0") hidden = false;
        if (wchan.find("pipe_write") != std::string::npos) return true;
    }
    return hidden;
}

// True once the pipe behind `fd` holds as much as it can take.
bool pipe_is_full(int fd) {
    int held = 0;
    return ::ioctl(fd, FIONREAD, &held) == 0 && held >= ::fcntl(fd, F_GETPIPE_SZ);
}

// Everything a FIFO gives until every writer has gone.
std::string drain(int fd, Child& child) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EAGAIN) break;
        else if (!child.pump(1)) {
            // The run has ended: what it wrote before is still in the pipe.
            for (ssize_t left; (left = ::read(fd, buffer, sizeof buffer)) > 0;) {
                bytes.append(buffer, static_cast<std::size_t>(left));
            }
            break;
        }
    }
    return bytes;
}

// A file that grows between two file pairs is read on from where the first
// pair left it, as one CPU reads it; the first pair ends at a PERIOD outside
// the table's range, or at the end of the file. Given again after its end,
// the file stays at its end, however it grew: status 12 at its first line.
struct AppendCase {
    const char* name;
    bool ends_at_a_period;
    bool last_line_end;
    std::size_t report_lines;  // in r.txt after the second pair
};

class AppendBetweenFilePairs : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendBetweenFilePairs, IsReadOnFromWhereTheProgramStands) {
    const AppendCase c = GetParam();
    std::vector<std::string> lines = first_lines(5000);
    if (c.ends_at_a_period) lines[100] = "11 6.5 1 0 3 45 760 0 -999 20 18.5 18.5";
    std::string added = c.last_line_end ? "" : "\n";
    for (std::size_t i = 5001; i < 6001; ++i) added += base_lines()[i] + "\n";
    Steered s;
    s.files = {{"in.txt", file_of(lines, c.last_line_end)}};
    s.input = "in.txt\nr.txt\n";
    s.steer = [&added](Child& child, const fs::path& dir) {
        EXPECT_TRUE(child.wait_for_output(first_prompt + "\n" + second_prompt + "\n" + first_prompt, 30))
            << child.out();
        append_to(dir / "in.txt", added);
        child.give("in.txt\nr.txt\nq\n");
        return std::string();
    };
    const auto all = run_steered(s, false);
    const auto one = run_steered(s, true);
    expect_same(all, one);
    ASSERT_TRUE(one.files.count("r.txt"));
    EXPECT_EQ(line_count(one.files.at("r.txt")), c.report_lines);
    EXPECT_EQ(one.output.exit_status, c.ends_at_a_period ? 0 : 12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendBetweenFilePairs,
    ::testing::Values(AppendCase{"ends_at_a_period", true, true, 2 + 99 + 2 + 5899},
                      AppendCase{"ends_at_a_period_last_line_without_its_end", true, false, 2 + 99 + 2 + 5899},
                      AppendCase{"ends_at_the_end_of_the_file", false, true, 2 + 5000 + 2},
                      AppendCase{"ends_at_the_end_of_the_file_without_a_line_end", false, false, 2 + 5000 + 2}),
    [](const ::testing::TestParamInfo<AppendCase>& append_case) { return std::string(append_case.param.name); });

// A file that grows while a file pair reads it: the report, whole lines, is
// a prefix of one CPU's. The run is held in a write to a report FIFO that is
// not read while the file grows.
TEST(EveryCpu, FileGrowingWithinAFilePairGivesAPrefixOfOneCpu) {
    std::string added;
    for (std::size_t i = 5001; i < 6001; ++i) added += base_lines()[i] + "\n";
    Steered s;
    s.files = {{"in.txt", file_of(first_lines(5000))}};
    s.fifos = {"r.fifo"};
    s.input = "in.txt\nr.fifo\nq\n";
    s.steer = [&added](Child& child, const fs::path& dir) {
        const int reader = ::open((dir / "r.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(reader, 0);
        EXPECT_TRUE(wait_until(child, [&] { return pipe_is_full(reader); }));
        append_to(dir / "in.txt", added);
        std::string report = drain(reader, child);
        ::close(reader);
        return report;
    };
    const auto all = run_steered(s, false);
    const auto one = run_steered(s, true);
    EXPECT_EQ(all.output.exit_status, 0) << all.output.err;
    EXPECT_EQ(one.output.exit_status, 0) << one.output.err;
    const std::string& some = all.files.at("(read)");
    const std::string& every = one.files.at("(read)");
    EXPECT_GE(line_count(some), 2u + 5000u);
    ASSERT_LE(some.size(), every.size());
    EXPECT_TRUE(every.compare(0, some.size(), some) == 0) << "not a prefix of one CPU's report";
    EXPECT_EQ(some.substr(some.size() - 2), "\r\n");
}

// A FIFO as the scenario file: its end is met when its writer is done.
TEST(EveryCpu, ScenarioFifoMatchesOneCpu) {
    Steered s;
    s.files = {{"in.txt", file_with(0, {"first", {"a first line"}})}};
    s.fifos = {"in.fifo"};
    s.shell = "cat in.txt > in.fifo & exec \"$0\"";
    s.input = "in.fifo\nr.txt\nq\n";
    s.time_limit = 20;
    const auto all = run_steered(s, false);
    const auto one = run_steered(s, true);
    expect_same(all, one);
    EXPECT_EQ(one.output.exit_status, 0) << one.output.err;
    EXPECT_EQ(line_count(one.files.at("r.txt")), 2u + record_count);
}

// A report FIFO whose reader goes: the next write fails, status 12, the same
// report of it on every CPU.
TEST(EveryCpu, ReportFifoWhoseReaderGoesMatchesOneCpu) {
    Steered s;
    s.files = {{"in.txt", file_with(0, {"first", {"a first line"}})}};
    s.fifos = {"r.fifo"};
    s.input = "in.txt\nr.fifo\nq\n";
    s.time_limit = 20;
    s.steer = [](Child& child, const fs::path& dir) {
        const int reader = ::open((dir / "r.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char byte = 0;
        EXPECT_TRUE(wait_until(child, [&] { return ::read(reader, &byte, 1) == 1; }));
        ::close(reader);
        return std::string();
    };
    const auto all = run_steered(s, false);
    const auto one = run_steered(s, true);
    expect_same(all, one);
    EXPECT_EQ(one.output.exit_status, 12);
    EXPECT_NE(one.output.err.find("broken pipe (write, errno 32), unit= 9"), std::string::npos) << one.output.err;
}

// The report named /dev/stdout, the console a pipe to a reader that stops
// after 200 bytes: the next write fails, status 12, on every CPU as on one.
TEST(EveryCpu, ReportOnStandardOutputWhoseReaderGoesMatchesOneCpu) {
    Steered s;
    s.files = {{"in.txt", file_with(0, {"first", {"a first line"}})}};
    s.shell = "{ \"$0\"; echo \"status $?\" >&2; } | head -c 200 > /dev/null";
    s.input = "in.txt\n/dev/stdout\nq\n";
    s.time_limit = 20;
    const auto all = run_steered(s, false);
    const auto one = run_steered(s, true);
    expect_same(all, one);
    EXPECT_EQ(one.output.exit_status, 0);  // head's
    EXPECT_NE(one.output.err.find("broken pipe (write, errno 32), unit= 9"), std::string::npos) << one.output.err;
    EXPECT_NE(one.output.err.find("status 12\n"), std::string::npos) << one.output.err;
}

// A stop while the report waits on a reader that reads no more: the run
// ends by the signal while the reader still reads nothing (bench/stop_latency.sh
// times it).
TEST(EveryCpu, StopDuringAWriteThatWaitsEndsTheRunAtOnce) {
    for (const bool one_cpu : {false, true}) {
        SCOPED_TRACE(one_cpu ? "one CPU" : "every CPU");
        bool ended = false;
        Steered s;
        s.files = {{"in.txt", file_with(0, {"first", {"a first line"}})}};
        s.fifos = {"r.fifo"};
        s.input = "in.txt\nr.fifo\nq\n";
        s.time_limit = 60;
        s.steer = [&ended](Child& child, const fs::path& dir) {
            const int reader = ::open((dir / "r.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            EXPECT_TRUE(wait_until(child, [&] { return pipe_is_full(reader); }));
            EXPECT_TRUE(wait_until(child, [&] { return a_write_waits(child.pid()); }));
            EXPECT_TRUE(child.send(SIGTERM)) << "the run had ended before the signal";
            // The reader stays open, reading nothing, until the run has ended
            // (a run the signal did not end is killed at the time limit).
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (child.pump(10) && std::chrono::steady_clock::now() < limit) {}
            ended = child.reaped();
            ::close(reader);
            return std::string();
        };
        const auto run = run_steered(s, one_cpu);
        EXPECT_TRUE(ended);
        EXPECT_EQ(run.output.signal, SIGTERM);
    }
}

// With standard error closed, the error report goes nowhere, and the report
// file is the report alone.
TEST(EveryCpu, ClosedStandardErrorMatchesOneCpu) {
    const std::size_t bad = 50'000;
    Steered s;
    s.files = {{"in.txt", file_with(bad, {"invalid", {"0.2 6.5 1 0 3 45 760x 0 -999 20 18.5 18.5"}})}};
    s.shell = "exec \"$0\" 2>&-";
    s.input = "in.txt\nr.txt\nq\n";
    const auto all = run_steered(s, false);
    const auto one = run_steered(s, true);
    expect_same(all, one);
    EXPECT_EQ(one.output.exit_status, 4);
    const std::string& report = one.files.at("r.txt");
    EXPECT_EQ(report.rfind("Veltran and Osterby, 2008\r\n", 0), 0u) << report.substr(0, 200);
    EXPECT_EQ(line_count(report), 2 + bad - 1);
}

// Signals ignored when the run starts (nohup's SIGHUP, a shell's SIGINT for
// a background job) stay ignored: the run goes on to its end.
TEST(EveryCpu, IgnoredSignalsStayIgnoredAndMatchOneCpu) {
    Steered s;
    s.files = {{"in.txt", file_with(0, {"first", {"a first line"}})}};
    // The signals come while the child is stopped amid its run (as in
    // StoppedRunKeepsAPrefixOfOneCpu).
    s.shell = "trap '' INT QUIT; exec nohup \"$0\"";
    s.lowest_priority = true;
    s.input = "in.txt\nr.txt\nq\n";
    s.steer = [](Child& child, const fs::path& dir) {
        EXPECT_TRUE(stop_when(child, dir, [&] {
            std::error_code ignored;
            return fs::file_size(dir / "r.txt", ignored) > 64 * 1024 && !ignored;
        }));
        for (int sig : {SIGHUP, SIGINT, SIGQUIT}) EXPECT_TRUE(child.send(sig)) << "the run had ended before the signal";
        (void)child.send(SIGCONT);
        return std::string();
    };
    const auto all = run_steered(s, false);
    const auto one = run_steered(s, true);
    expect_same(all, one);
    EXPECT_EQ(one.output.exit_status, 0) << one.output.err;
    EXPECT_EQ(line_count(one.files.at("r.txt")), 2u + record_count);
}

// A stop signal on every CPU leaves whole lines that are a prefix of one
// CPU's full report, and the run ends by the signal.
TEST(EveryCpu, StoppedRunKeepsAPrefixOfOneCpu) {
    Steered whole;
    whole.files = {{"in.txt", file_with(0, {"first", {"a first line"}})}};
    whole.input = "in.txt\nr.txt\nq\n";
    const auto one = run_steered(whole, true);
    const std::string& every = one.files.at("r.txt");
    for (int sig : {SIGTERM, SIGQUIT, SIGUSR1, SIGALRM, SIGPROF, SIGRTMIN}) {
        SCOPED_TRACE(sig);
        Steered s = whole;
        // The signal comes while the child is stopped with more than 64 KiB
        // of its report out: it is taken as the run goes on, not after the
        // run has ended.
        s.shell = "ulimit -c 0; exec \"$0\"";
        s.lowest_priority = true;
        s.steer = [sig](Child& child, const fs::path& dir) {
            EXPECT_TRUE(stop_when(child, dir, [&] {
                std::error_code ignored;
                return fs::file_size(dir / "r.txt", ignored) > 64 * 1024 && !ignored;
            }));
            EXPECT_TRUE(child.send(sig)) << "the run had ended before the signal";
            (void)child.send(SIGCONT);
            return std::string();
        };
        const auto all = run_steered(s, false);
        EXPECT_EQ(all.output.signal, sig);
        const std::string& some = all.files.at("r.txt");
        ASSERT_LT(some.size(), every.size());
        EXPECT_GT(some.size(), 64u * 1024);
        EXPECT_TRUE(every.compare(0, some.size(), some) == 0) << "not a prefix of one CPU's report";
        EXPECT_EQ(some.substr(some.size() - 2), "\r\n");
    }
}

// A write beyond the file size limit fails (status 12) as on one CPU, and
// no signal ends the run.
TEST(EveryCpu, FileSizeLimitMatchesOneCpu) {
    Steered s;
    s.files = {{"in.txt", file_with(0, {"first", {"a first line"}})}};
    s.shell = "ulimit -f 400; exec \"$0\"";
    s.input = "in.txt\nr.txt\nq\n";
    const auto all = run_steered(s, false);
    const auto one = run_steered(s, true);
    expect_same(all, one);
    EXPECT_EQ(one.output.exit_status, 12);
    EXPECT_NE(one.output.err.find("file too large (write, errno 27), unit= 9"), std::string::npos) << one.output.err;
}

}  // namespace
}  // namespace orvika::test
