// A run started with descriptor 0, 1 or 2 closed holds it before it opens any
// file: the file the run opens next never takes the number, so the console's
// reads and writes and the error reports fail or vanish as on a closed
// descriptor and never reach a scenario or report file.
#include <fcntl.h>
#include <unistd.h>

#include "runtime/error_report.hpp"
#include "tests/runtime/child_run.hpp"

namespace orvika::test {
namespace {

using StandardDescriptors = InTempDirectory;

// More than one block of the line reader, so a console reading this file
// would find a line where the file's reader stopped.
std::string long_scenario_file() {
    std::string text;
    while (text.size() < 200'000) text += "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n";
    return text;
}

struct ClosedCase {
    const char* name;
    int closed;
    void (*body)();
    int exit_status;
    const char* err;     // standard error, when it is open
    const char* report;  // report.txt afterwards
};

const ClosedCase closed_cases[] = {
    {"error_reports_with_standard_error_closed", STDERR_FILENO,
     [] {
         bind(Unit::report_file, "report.txt");
         write_to(Unit::report_file, "title");
         report_error(ErrorCode::end_of_file, {.channel = 2}, test_place);
     },
     12, nullptr, "title\r\n"},
    {"console_read_with_standard_input_closed", STDIN_FILENO,
     [] {
         bind(Unit::scenario_file, "data.txt");
         std::string line;
         if (!read_from(Unit::scenario_file, line)) ::_exit(1);
         bind(Unit::report_file, "report.txt");
         write_to(Unit::report_file, line);
         read_from(Unit::standard_input, line);
         write_to(Unit::report_file, "the console read gave " + line);
         end_run();
     },
     12, "System error: bad file descriptor (read, errno 9), unit= 5\nIn the test, at the transfer\n",
     "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n"},
    {"console_write_with_standard_output_closed", STDOUT_FILENO,
     [] {
         bind(Unit::report_file, "report.txt");
         write_to(Unit::report_file, "title");
         write_to(Unit::standard_output, " Give Input File Name (q to quit): ");
         end_run();
     },
     12, "System error: bad file descriptor (write, errno 9), unit= 6\nIn the test, at the transfer\n",
     "title\r\n"},
};

class ClosedAtTheStart : public StandardDescriptors, public ::testing::WithParamInterface<ClosedCase> {};

TEST_P(ClosedAtTheStart, ReachesNoFileTheRunOpens) {
    const ClosedCase& c = GetParam();
    write_file("data.txt", long_scenario_file());
    ChildEnd end = run_child(c.body, "", [fd = c.closed] { ::close(fd); });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, c.exit_status) << end.err;
    if (c.err != nullptr) {
        EXPECT_EQ(end.err, c.err);
    }
    EXPECT_EQ(read_file("report.txt"), c.report);
    EXPECT_EQ(read_file("data.txt"), long_scenario_file());
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedAtTheStart, ::testing::ValuesIn(closed_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// What holds a closed descriptor is /dev/null, also once the run has opened
// its files.
TEST_F(StandardDescriptors, ClosedOnesAreHeldOnTheNullDevice) {
    write_file("data.txt", "first\n");
    ChildEnd end = run_child(
        [] {
            bind(Unit::scenario_file, "data.txt");
            std::string line;
            if (!read_from(Unit::scenario_file, line) || line != "first") ::_exit(20);
            bind(Unit::report_file, "report.txt");
            write_to(Unit::report_file, line);
            for (int fd : {0, 1, 2}) {
                char target[64] = {};
                const std::string link = "/proc/self/fd/" + std::to_string(fd);
                if (::readlink(link.c_str(), target, sizeof target - 1) < 0 || std::string(target) != "/dev/null")
                    ::_exit(10 + fd);
            }
            close_all_channels();
            ::_exit(0);
        },
        "", [] {
            for (int fd : {0, 1, 2}) ::close(fd);
        });
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(read_file("report.txt"), "first\r\n");
}

}  // namespace
}  // namespace orvika::test
