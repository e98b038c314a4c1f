// A run stopped from outside keeps every whole line written so far, its report
// file cut after the last of them, and ends by the signal that stopped it.
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

#include "tests/runtime/child_run.hpp"

namespace orvika::test {
namespace {

namespace fs = std::filesystem;

// Lines of varying length, so buffer boundaries fall inside lines.
std::string numbered_line(int i) {
    std::string line = " line " + std::to_string(i) + " ";
    line.append(static_cast<std::size_t>(i % 23), '.');
    return line;
}

class StopSignal : public InTempDirectory, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignal, ReportIsAWholeLinePrefixCutAfterItsLastLine) {
    const int signal_number = GetParam();
    // An old, longer report: what the run did not overwrite must go.
    put_file("report.txt", std::string(4 << 20, 'Z'));
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        start_run();
        bind(9, "report.txt");
        for (int i = 0;; ++i) write_to(9, numbered_line(i));
    }
    // Stop it once several buffers have gone out, mid-run.
    std::string first_piece;
    for (int tries = 0; tries < 2000; ++tries) {
        first_piece = file_text("report.txt").substr(0, 5);
        struct stat info {};
        if (first_piece == " line" && ::stat("report.txt", &info) == 0) {
            std::string text = file_text("report.txt");
            if (text.find("line 3000 ") != std::string::npos) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);

    std::string report = file_text("report.txt");
    ASSERT_GT(report.size(), 8192u);
    std::string expected;
    int lines = 0;
    while (expected.size() < report.size()) expected += numbered_line(lines++) + "\r\n";
    EXPECT_EQ(report.size(), expected.size()) << "cut inside a line, or not cut";
    EXPECT_EQ(report, expected.substr(0, report.size()));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& test_case) { return std::string(sigabbrev_np(test_case.param)); });

TEST_F(InTempDirectory, StopBeforeAnyWriteLeavesTheBoundFileAlone) {
    put_file("report.txt", "old\r\n");
    put_file("data.txt", "a\nb\n");
    ChildEnd end = run_child([] {
        bind(9, "report.txt");
        bind(2, "data.txt");
        std::string line;
        read_from(2, line);
        std::raise(SIGTERM);
    });
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(file_text("report.txt"), "old\r\n");
    EXPECT_EQ(file_text("data.txt"), "a\nb\n");
}

TEST_F(InTempDirectory, StopKeepsLinesStillInTheBuffer) {
    put_file("report.txt", std::string(100, 'Z'));
    ChildEnd end = run_child([] {
        bind(9, "report.txt");
        write_to(9, "title");
        write_to(9, "heading");
        std::raise(SIGINT);
    });
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_EQ(file_text("report.txt"), "title\r\nheading\r\n");
}

}  // namespace
}  // namespace orvika::test
