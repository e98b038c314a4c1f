// A run stopped from outside keeps every whole line written so far, its report
// file cut after the last of them, and ends by the signal that stopped it.
#include <csignal>
#include <cstdio>
#include <vector>

#include "tests/runtime/child_run.hpp"
#include "tests/support/signal_child.hpp"

namespace orvika::test {
namespace {

namespace fs = std::filesystem;

// Lines of varying length, so buffer boundaries fall inside lines.
std::string numbered_line(int i) {
    std::string line = " line " + std::to_string(i) + " ";
    line.append(static_cast<std::size_t>(i % 23), '.');
    return line;
}

struct StopCase {
    int signal_number;
    bool still_writing;  // stopped while lines are being written, or while waiting
};

class StopSignal : public InTempDirectory, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignal, ReportIsAWholeLinePrefixCutAfterItsLastLine) {
    const StopCase c = GetParam();
    // An old, longer report: what the run did not overwrite must go.
    write_file("report.txt", std::string(4 << 20, 'Z'));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        start_run();
        bind(Unit::report_file, "report.txt");
        // Several buffers have gone out and the last one holds part of a line.
        for (int i = 0; i < 3001; ++i) write_to(Unit::report_file, numbered_line(i));
        (void)::write(ready[1], "r", 1);
        // A bounded run: the parent stops it long before this ends.
        for (int i = 3001; c.still_writing && i < 50'000'000; ++i) write_to(Unit::report_file, numbered_line(i));
        for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    signal_child(pid, c.signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);

    std::string report = read_file("report.txt");
    std::string expected;
    int lines = 0;
    while (expected.size() < report.size()) expected += numbered_line(lines++) + "\r\n";
    EXPECT_GE(lines, 3001);
    EXPECT_EQ(report.size(), expected.size()) << "cut inside a line, or not cut";
    EXPECT_EQ(report, expected.substr(0, report.size()));
}

std::string stop_case_name(const ::testing::TestParamInfo<StopCase>& info) {
    return std::string(sigabbrev_np(info.param.signal_number)) + (info.param.still_writing ? "_writing" : "_waiting");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         ::testing::Values(StopCase{SIGTERM, false}, StopCase{SIGINT, false},
                                           StopCase{SIGHUP, false}, StopCase{SIGTERM, true},
                                           StopCase{SIGINT, true}, StopCase{SIGHUP, true}),
                         stop_case_name);

TEST_F(InTempDirectory, StopBeforeAnyWriteLeavesTheBoundFileAlone) {
    write_file("report.txt", "old\r\n");
    write_file("data.txt", "a\nb\n");
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "report.txt");
        bind(Unit::scenario_file, "data.txt");
        std::string line;
        read_from(Unit::scenario_file, line);
        std::raise(SIGTERM);
    });
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(read_file("report.txt"), "old\r\n");
    EXPECT_EQ(read_file("data.txt"), "a\nb\n");
}

TEST_F(InTempDirectory, StopKeepsLinesStillInTheBuffer) {
    write_file("report.txt", std::string(100, 'Z'));
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "report.txt");
        write_to(Unit::report_file, "title");
        write_to(Unit::report_file, "heading");
        std::raise(SIGINT);
    });
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_EQ(read_file("report.txt"), "title\r\nheading\r\n");
}

// A stop keeps every line written, whatever the last one did against the
// 8192-byte pieces of output: lines of these lengths, then the stop.
struct PieceCase {
    const char* name;
    std::vector<std::size_t> lengths;
};

TEST_F(InTempDirectory, StopKeepsALastLineThatCrossedAPiece) {
    const PieceCase cases[] = {
        {"the last line starts in one piece and ends in the next", {std::vector<std::size_t>(81, 100)}},
        {"only the last line's line feed lies in the next piece", {8191}},
        {"the last line ends a piece exactly", {8190}},
        {"the last line is longer than a piece", {20000}},
        {"lines after one that crossed", {8191, 10, 30}},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_file("report.txt", std::string(48 << 10, 'Z'));
        std::string expected;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            expected += std::string(c.lengths[i], static_cast<char>('a' + i % 26)) + "\r\n";
        }
        ChildEnd end = run_child([&c] {
            bind(Unit::report_file, "report.txt");
            for (std::size_t i = 0; i < c.lengths.size(); ++i) {
                write_to(Unit::report_file, std::string(c.lengths[i], static_cast<char>('a' + i % 26)));
            }
            std::raise(SIGTERM);
        });
        EXPECT_EQ(end.signal, SIGTERM);
        const std::string report = read_file("report.txt");
        EXPECT_EQ(report.size(), expected.size());
        EXPECT_TRUE(report == expected) << "the report does not hold exactly every line written";
    }
}

}  // namespace
}  // namespace orvika::test

namespace orvika::test {
namespace {

// Every signal whose default ends the process, but the processor faults (a
// report of their own) and the two that are ignored, stops the run as SIGTERM
// does: the whole lines in the buffer are kept, the older bytes after them
// cut, and the process ends by the signal.
std::vector<int> every_stop_signal() {
    std::vector<int> signals{SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGPOLL,   SIGXCPU, SIGABRT, SIGTRAP, SIGSYS,  SIGSTKFLT, SIGPWR};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

std::string signal_name(int sig) {
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) return "SIGRTMIN+" + std::to_string(sig - SIGRTMIN);
    return std::string("SIG") + sigabbrev_np(sig);
}

TEST_F(InTempDirectory, EveryEndingSignalStopsTheRunKeepingWholeLines) {
    for (int sig : every_stop_signal()) {
        SCOPED_TRACE(signal_name(sig));
        write_file("report.txt", std::string(20000, 'Z'));
        ChildEnd end = run_child([sig] {
            bind(Unit::report_file, "report.txt");
            write_to(Unit::report_file, "title");
            write_to(Unit::report_file, std::string(9000, 'h'));
            write_to(Unit::report_file, "result");
            std::raise(sig);
        });
        EXPECT_EQ(end.exit_status, -1) << end.err;
        EXPECT_EQ(end.signal, sig);
        EXPECT_EQ(end.err, "");
        EXPECT_TRUE(read_file("report.txt") == "title\r\n" + std::string(9000, 'h') + "\r\nresult\r\n");
    }
}

// A signal the run inherits ignored (nohup's SIGHUP, the SIGINT and SIGQUIT
// of a shell's background job) stays ignored: the run goes on to its end.
TEST_F(InTempDirectory, SignalsIgnoredAtTheStartStayIgnored) {
    for (int sig : every_stop_signal()) {
        SCOPED_TRACE(signal_name(sig));
        ChildEnd end = run_child(
            [sig] {
                bind(Unit::report_file, "report.txt");
                write_to(Unit::report_file, "before");
                std::raise(sig);
                write_to(Unit::report_file, "after");
                close_all_channels();
                ::_exit(0);
            },
            "", [sig] { ::signal(sig, SIG_IGN); });
        EXPECT_EQ(end.signal, 0);
        EXPECT_EQ(end.exit_status, 0);
        EXPECT_EQ(read_file("report.txt"), "before\r\nafter\r\n");
    }
}

// A write beyond the file size limit fails like any other write: its report
// and status 12, not a process killed by SIGXFSZ. The lines of the pieces
// that went out before stay.
TEST_F(InTempDirectory, FileSizeLimitIsAFailedWrite) {
    ChildEnd end = run_child(
        [] {
            bind(Unit::report_file, "report.txt");
            for (int i = 0; i < 10000; ++i) write_to(Unit::report_file, numbered_line(i));
        },
        "",
        [] {
            struct rlimit limit {20000, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 12);
    EXPECT_EQ(end.err,
              "System error: file too large (write, errno 27), unit= 9\nIn the test, at the transfer\n");
    const std::string report = read_file("report.txt");
    EXPECT_EQ(report.size(), 16384u) << "the two whole pieces that went out";
    std::string expected;
    for (int i = 0; expected.size() < report.size(); ++i) expected += numbered_line(i) + "\r\n";
    EXPECT_EQ(report, expected.substr(0, report.size()));
}

}  // namespace
}  // namespace orvika::test
