// The program in a hostile environment, run as the real binary: a report file
// whose writes fail, a console nobody reads, a console input that ends or is
// not there at all. Each is a run-time error with its report on standard error
// and exit status 12; none may kill the program or make it loop.

#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>

#include "tests/support/child_process.hpp"

namespace {

using namespace orvika::test;

const std::string scenario =
    "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n"
    "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n";

bool mentions(const std::string& err, const char* pattern) {
    return std::regex_search(err, std::regex(pattern, std::regex::icase));
}

struct StreamCase {
    const char* what;
    StdinMode stdin_mode;
    std::string input;
    StdoutMode stdout_mode;
    const char* err_pattern;  // what the report on standard error must name
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class StreamFailures : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamFailures, EndTheRunWithStatus12) {
    const StreamCase& c = GetParam();
    TempDir dir;
    write_file(dir / "in.txt", scenario);
    ChildSetup setup;
    setup.program = orvika_bin();
    setup.cwd = dir.path.string();
    setup.stdin_mode = c.stdin_mode;
    setup.stdin_bytes = c.input;
    setup.stdout_mode = c.stdout_mode;
    ChildResult r = run_child(setup);
    ASSERT_FALSE(r.timed_out) << c.what;
    ASSERT_TRUE(r.exited) << c.what << ": ended by signal " << r.signal;
    EXPECT_EQ(r.status, 12) << c.what << "; stderr: " << r.err;
    EXPECT_TRUE(mentions(r.err, c.err_pattern)) << c.what << "; stderr: " << r.err;
    // One failure, one report: the end of the run does not meet it again.
    EXPECT_EQ(r.err.find("unit="), r.err.rfind("unit=")) << c.what << "; stderr: " << r.err;
    EXPECT_FALSE(has_sanitizer_report(r.err)) << r.err;
    EXPECT_EQ(read_file(dir / "in.txt"), scenario) << "the scenario file is only read";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamFailures,
    ::testing::Values(
        // SIGPIPE must not end the program: the failed write is its own error.
        StreamCase{"standard output a pipe nobody reads", StdinMode::bytes, "in.txt\nout.txt\nq\n",
                   StdoutMode::broken_pipe, "broken pipe.*unit= 6"},
        StreamCase{"input ends at the first prompt", StdinMode::bytes, "", StdoutMode::capture,
                   "end of file.*unit= 5"},
        StreamCase{"input ends at the second prompt", StdinMode::bytes, "in.txt\n", StdoutMode::capture,
                   "end of file.*unit= 5"},
        StreamCase{"input ends while a blank name is asked for again", StdinMode::bytes, "\n",
                   StdoutMode::capture, "end of file.*unit= 5"},
        StreamCase{"a reply without a line end, then the input ends", StdinMode::bytes, "in.txt",
                   StdoutMode::capture, "end of file.*unit= 5"},
        StreamCase{"no standard input at all", StdinMode::closed_fd, "", StdoutMode::capture, "unit= 5"}),
    [](const ::testing::TestParamInfo<StreamCase>& stream_case) {
        // The case's words, as gtest allows them in a name.
        std::string name;
        for (const char* c = stream_case.param.what; *c != '\0'; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
                name += *c;
            } else if (!name.empty() && name.back() != '_') {
                name += '_';
            }
        }
        return name;
    });

// The console bytes show where each run stopped: a report that names the
// right channel at the wrong moment would pass the table above.
TEST(StreamFailures, InputEndingAtTheSecondPromptStopsAfterIt) {
    TempDir dir;
    write_file(dir / "in.txt", scenario);
    ChildSetup setup;
    setup.program = orvika_bin();
    setup.cwd = dir.path.string();
    setup.stdin_bytes = "in.txt\n";
    ChildResult r = run_child(setup);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 12);
    EXPECT_EQ(r.out, "Give Input File Name (q to quit): \nGive Output File Name: \n");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt")) << "no report name was given";
}

TEST(StreamFailures, ReportOnAFullDeviceNamesTheSystemError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    write_file(dir / "in.txt", scenario);
    ChildSetup setup;
    setup.program = orvika_bin();
    setup.cwd = dir.path.string();
    setup.stdin_bytes = "in.txt\n/dev/full\nq\n";
    ChildResult r = run_child(setup);
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 12) << r.err;
    // The system's own words for the failure, and the report file's channel.
    EXPECT_TRUE(mentions(r.err, "no space left on device")) << r.err;
    EXPECT_TRUE(mentions(r.err, "unit= 9")) << r.err;
    EXPECT_FALSE(has_sanitizer_report(r.err)) << r.err;
}

// Many result lines, so the report goes out in several pieces before the end.
TEST(StreamFailures, LargeReportOnAFullDeviceFailsAtTheFirstPiece) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    std::string big = "first line\n";
    for (int i = 0; i < 2000; ++i) big += "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n";
    write_file(dir / "in.txt", big);
    ChildSetup setup;
    setup.program = orvika_bin();
    setup.cwd = dir.path.string();
    setup.stdin_bytes = "in.txt\n/dev/full\nq\n";
    ChildResult r = run_child(setup);
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 12) << r.err;
    // The failure is met when a full piece goes out, while result lines are
    // written, not only when the file is closed at the end.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("^[^\n]*no space left on device[^\n]*unit= 9\n"
                                                    "[^\n]*writing a result line",
                                                    std::regex::icase)))
        << r.err;
    // The piece that failed is not tried again when the run closes its files:
    // one failure, one report.
    EXPECT_EQ(r.err.find("no space left on device"), r.err.rfind("no space left on device")) << r.err;
}

}  // namespace
