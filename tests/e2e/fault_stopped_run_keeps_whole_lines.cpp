// A run stopped from outside (the interrupt key, a terminal hang-up, a plain
// kill, or any other signal whose default ends a process) keeps its report:
// the file ends after the last whole line written, cut there even when it
// overwrote an older, longer file, and the process still ends by the signal
// that stopped it, as the shell expects.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/report_lines.hpp"
#include "tests/support/child_process.hpp"

#if defined(__SANITIZE_THREAD__)
#define ORVIKA_TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVIKA_TEST_THREAD_SANITIZER 1
#endif
#endif

namespace {

using namespace orvika::test;

constexpr std::size_t record_count = 150000;

std::string big_scenario() {
    const char* records[] = {
        "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n",
        "-1 7.25 0 1 0 90 270 1 -999 105.3 100 -100\n",
        "1 6.75 0.5 0.5 4 70 300 0 250 50 45 40\n",
        "10 8.0 0 0 0 90 180 1 500 200 199 199\n",
    };
    std::string text = "a large run\n";
    for (std::size_t i = 0; i < record_count; ++i) text += records[i % 4];
    return text;
}

// SIGQUIT, SIGABRT and the like end the run with a core dump, which none of
// these runs wants; the runs inherit the limit.
void no_core_dumps() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_CORE, &limit);
    limit.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &limit);
}

class StoppedRun : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        TempDir dir;
        write_file(dir / "in.txt", scenario());
        ChildSetup setup;
        setup.program = orvika_bin();
        setup.cwd = dir.path.string();
        setup.stdin_bytes = "in.txt\nout.txt\nq\n";
        ChildResult r = run_child(setup, 300.0);
        ASSERT_TRUE(r.exited && r.status == 0) << r.err;
        full() = read_file(dir / "out.txt");
        ASSERT_GT(full().size(), record_count * 127);
    }
    static const std::string& scenario() {
        static const std::string text = big_scenario();
        return text;
    }
    static std::string& full() {
        static std::string report;
        return report;
    }
};

// True once the byte at `offset` of the file is no longer the old file's
// filler: the run has written at least that far.
bool written_past(const std::filesystem::path& path, off_t offset) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char byte = '#';
    ssize_t n = ::pread(fd, &byte, 1, offset);
    ::close(fd);
    return n == 1 && byte != '#';
}

TEST_P(StoppedRun, LeavesAWholeLinePrefixAndEndsBySignal) {
    const int sig = GetParam();
#if ORVIKA_TEST_THREAD_SANITIZER
    // ThreadSanitizer takes these three for synchronous signals whoever sends
    // them, and runs the handler at once, also where the signal lands inside
    // its own runtime, whose locks the handler's calls may then wait on: a
    // run under it can hang there (seen once in CI), which says nothing of
    // the program. The other builds run them.
    if (sig == SIGABRT || sig == SIGTRAP || sig == SIGSYS) GTEST_SKIP() << "a synchronous signal to ThreadSanitizer";
#endif
    no_core_dumps();
    TempDir dir;
    write_file(dir / "in.txt", scenario());
    // An older report, longer than the full run's: whatever the run leaves
    // beyond its last line would show as filler.
    const std::string old(full().size() + 4096, '#');
    write_file(dir / "out.txt", old);

    // The run at the lowest priority (nice 19), so that on a machine whose
    // every CPU is busy it still goes slower than this test watches it; a
    // run that ended before it could be stopped all the same is run again.
    ChildSetup setup;
    setup.program = "/usr/bin/nice";
    setup.args = {"-n", "19", orvika_bin()};
    setup.cwd = dir.path.string();
    setup.stdin_bytes = "in.txt\nout.txt\nq\n";
    // Stop it once some pieces have gone out, well before the end.
    const off_t mark = 64 * 1024;
    ChildResult r;
    bool stopped = false;
    for (int attempt = 0; attempt < 10 && !stopped; ++attempt) {
        write_file(dir / "out.txt", old);
        Child child(setup);
        bool running = true;
        while (running && !written_past(dir / "out.txt", mark)) running = child.pump(1);
        if (!running) continue;
        EXPECT_TRUE(child.send(sig)) << "the run had ended before the signal";
        r = child.wait(30.0);
        stopped = true;
    }
    ASSERT_TRUE(stopped) << "the run ended before it could be stopped, ten times";

    ASSERT_FALSE(r.timed_out);
    EXPECT_FALSE(r.exited) << "exit status " << r.status << "; stderr: " << r.err;
    EXPECT_EQ(r.signal, sig);
    EXPECT_FALSE(has_sanitizer_report(r.err)) << r.err;

    std::string left = read_file(dir / "out.txt");
    EXPECT_GT(left.size(), static_cast<std::size_t>(mark)) << "lines written before the stop are kept";
    EXPECT_LT(left.size(), full().size()) << "stopped before the end";
    ASSERT_LT(left.size(), old.size()) << "the file is cut after the last line written";
    EXPECT_EQ(left.find('#'), std::string::npos) << "filler of the old file left in the report";
    EXPECT_EQ(full().compare(0, left.size(), left), 0) << "not a prefix of the full report";
    ASSERT_GE(left.size(), 2u);
    EXPECT_EQ(left.substr(left.size() - 2), "\r\n") << "the report ends inside a line";
}

// The whole lines a stop keeps are every line written, not merely some prefix
// of them: a run that has written its report and waits at the next prompt,
// the scenario file read to its end, loses nothing when it is stopped there,
// also when its last line crossed into another 8192-byte piece of output.
struct WaitingCase {
    int signal_number;
    std::size_t records;
};

class StoppedAtThePrompt : public ::testing::TestWithParam<WaitingCase> {};

TEST_P(StoppedAtThePrompt, KeepsEveryLineWritten) {
    const WaitingCase c = GetParam();
    no_core_dumps();
    const std::size_t piece = 8192;
    std::string scenarios = scenario_heading;
    std::string expected = title_and_heading;
    for (std::size_t i = 0; i < c.records; ++i) {
        scenarios += base_record;
        expected += base_line;
    }
    // Where the report's last line ends against the pieces is what each
    // count is for; these line sizes are the report's own.
    ASSERT_EQ(title_and_heading.size(), 27u + 132u);
    ASSERT_EQ(base_line.size(), 127u);
    const std::size_t last_line_start = expected.size() - base_line.size();
    ASSERT_TRUE(last_line_start / piece != (expected.size() - 1) / piece || expected.size() % piece == 0)
        << "the last line lies inside one piece";

    TempDir dir;
    write_file(dir / "in.txt", scenarios);
    ChildSetup setup;
    setup.program = orvika_bin();
    setup.cwd = dir.path.string();
    setup.stdin_bytes = "in.txt\nout.txt\n";
    setup.hold_input = true;  // the next reply never comes
    Child child(setup);
    ASSERT_TRUE(child.wait_for_output(dialogue(1).substr(0, dialogue(1).size() - 1), 30.0))
        << "the run did not come back to the first prompt; console:\n" << child.out();
    EXPECT_TRUE(child.send(c.signal_number)) << "the run had ended before the signal";
    ChildResult r = child.wait(30.0);

    ASSERT_FALSE(r.timed_out);
    EXPECT_FALSE(r.exited) << "exit status " << r.status << "; stderr: " << r.err;
    EXPECT_EQ(r.signal, c.signal_number);
    EXPECT_EQ(r.err, "");
    const std::string left = read_file(dir / "out.txt");
    EXPECT_EQ(left.size(), expected.size());
    EXPECT_TRUE(left == expected) << "the report does not hold exactly every line written";
    EXPECT_EQ(read_file(dir / "in.txt"), scenarios);
}

std::string signal_name(int sig) {
    if (sig >= SIGRTMIN && sig <= SIGRTMAX) return "SIGRTMIN_" + std::to_string(sig - SIGRTMIN);
    return std::string("SIG") + sigabbrev_np(sig);
}

std::string waiting_case_name(const ::testing::TestParamInfo<WaitingCase>& info) {
    return signal_name(info.param.signal_number) + "_" + std::to_string(info.param.records) + "_records";
}

// 64 records: the last line starts in the first piece and ends in the second.
// 3998: only its line feed lies in the next piece. 4127: the report ends
// exactly at the end of a piece, which has gone out whole.
INSTANTIATE_TEST_SUITE_P(LastLineAgainstAPiece, StoppedAtThePrompt,
                         ::testing::Values(WaitingCase{SIGINT, 64}, WaitingCase{SIGTERM, 64},
                                           WaitingCase{SIGHUP, 64}, WaitingCase{SIGTERM, 3998},
                                           WaitingCase{SIGINT, 4127}, WaitingCase{SIGQUIT, 64},
                                           WaitingCase{SIGUSR1, 3998}, WaitingCase{SIGALRM, 4127},
                                           WaitingCase{SIGRTMIN, 64}),
                         waiting_case_name);

// Every signal whose default ends the process, but the processor faults and
// the two the run ignores (SIGPIPE, SIGXFSZ).
INSTANTIATE_TEST_SUITE_P(Signals, StoppedRun,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGVTALRM, SIGPROF, SIGPOLL, SIGXCPU, SIGABRT, SIGTRAP, SIGSYS,
                                           SIGSTKFLT, SIGPWR, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& signal_case) {
                             return signal_name(signal_case.param);
                         });

}  // namespace
