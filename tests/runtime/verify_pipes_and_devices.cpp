// A FIFO named as the scenario or the report file is opened for its one use:
// the run sees the end of what the writer gave and a reader that has gone
// (a failed write, status 12), and a stop signal ends the run at once even
// while it waits on the other end, in an open or in a write.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>

#include "runtime/error_report.hpp"
#include "tests/runtime/child_run.hpp"
#include "tests/support/signal_child.hpp"

namespace orvika::test {
namespace {

using PipesAndDevices = InTempDirectory;
using std::chrono::steady_clock;

std::string numbered_line(int i) { return " line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), '.'); }

// Short: a run that hangs on a pipe shows as SIGALRM within seconds.
void short_alarm() { ::alarm(5); }

// Writes lines to the report without end.
[[noreturn]] void endless_report() {
    bind(Unit::report_file, "report.fifo");
    for (int i = 0;; ++i) write_to(Unit::report_file, numbered_line(i));
}

// A new report FIFO, opened for reading without waiting for a writer; -1
// where it cannot be made.
int open_report_fifo() {
    if (::mkfifo("report.fifo", 0600) != 0) return -1;
    return ::open("report.fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// endless_report in a child, which must not keep the test's reader open
// itself (it is a fork).
pid_t start_endless_report(int reader) {
    return start_child(&endless_report, "", [reader] {
        ::close(reader);
        short_alarm();
    });
}

// Everything the FIFO holds now, and then what comes until every writer has gone.
std::string drain(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// Waits for `ready`; a minute at most, so that a run that never gets there
// fails rather than hangs.
template <typename Ready>
bool wait_until(Ready ready) {
    const auto deadline = steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// True while the child `pid` sleeps in a kernel function whose name holds
// one of `names` (its wchan; the names differ between kernels): inside the
// write or the open the test means to stop. Where the kernel hides the
// wchan, a child asleep at all.
bool waits_in(pid_t pid, std::initializer_list<std::string_view> names) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string wchan = read_file(proc + "/wchan");
    if (wchan.empty() || wchan == "0") {
        const std::string stat = read_file(proc + "/stat");
        const std::size_t end = stat.rfind(')');
        return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
    }
    for (const std::string_view name : names)
        if (wchan.find(name) != std::string::npos) return true;
    return false;
}

// True once the pipe behind `fd` holds as much as it can take.
bool pipe_is_full(int fd) {
    int held = 0;
    return ::ioctl(fd, FIONREAD, &held) == 0 && held >= ::fcntl(fd, F_GETPIPE_SZ);
}

TEST_F(PipesAndDevices, ScenarioFifoEndsWhenItsWriterCloses) {
    ASSERT_EQ(::mkfifo("in.fifo", 0600), 0);
    const pid_t pid = start_child(
        [] {
            bind(Unit::scenario_file, "in.fifo");
            bind(Unit::report_file, "report.txt");
            std::string line;
            while (read_from(Unit::scenario_file, line)) write_to(Unit::report_file, line);
            write_to(Unit::report_file, "the end");
            end_run();
        },
        "", &short_alarm);
    const int writer = ::open("in.fifo", O_WRONLY | O_CLOEXEC);  // waits for the run to open it
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "one\ntwo\n", 8), 8);
    ::close(writer);
    ChildEnd end = finish_child(pid);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 0) << end.err;
    EXPECT_EQ(read_file("report.txt"), "one\r\ntwo\r\nthe end\r\n");
}

TEST_F(PipesAndDevices, ReportFifoWhoseReaderHasGoneIsAFailedWrite) {
    const int reader = open_report_fifo();
    ASSERT_GE(reader, 0);
    const pid_t pid = start_endless_report(reader);
    // A first piece, then the reader goes.
    char byte = 0;
    EXPECT_TRUE(wait_until([&] { return ::read(reader, &byte, 1) == 1; }));
    ::close(reader);
    ChildEnd end = finish_child(pid);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 12);
    EXPECT_EQ(end.err, "System error: broken pipe (write, errno 32), unit= 9\nIn the test, at the transfer\n");
}

// A stop while a write waits on a reader that reads no more: the run ends by
// the signal (bench/stop_latency.sh times it), and the pieces written stand.
TEST_F(PipesAndDevices, StopEndsAWriteThatWaitsOnTheReader) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(sig));
        ::unlink("report.fifo");
        const int reader = open_report_fifo();
        ASSERT_GE(reader, 0);
        const pid_t pid = start_endless_report(reader);
        EXPECT_TRUE(wait_until([&] { return pipe_is_full(reader) && waits_in(pid, {"pipe_write"}); }));
        signal_child(pid, sig);
        ChildEnd end = finish_child(pid);
        EXPECT_EQ(end.signal, sig) << end.err;
        const std::string written = drain(reader);
        ::close(reader);
        std::string expected;
        for (int i = 0; expected.size() < written.size(); ++i) expected += numbered_line(i) + "\r\n";
        EXPECT_GT(written.size(), 0u);
        EXPECT_TRUE(written == expected.substr(0, written.size())) << "not the lines written, in order";
    }
}

// The open of a FIFO waits for its other end, as anywhere; a stop ends that
// wait too (bench/stop_latency.sh times it).
TEST_F(PipesAndDevices, StopEndsAnOpenThatWaitsForTheOtherEnd) {
    struct OpenCase {
        Unit unit;
        int sig;
    };
    for (const OpenCase c : {OpenCase{Unit::scenario_file, SIGINT}, OpenCase{Unit::report_file, SIGTERM}}) {
        SCOPED_TRACE(unit_number(c.unit));
        ::unlink("lonely.fifo");
        ASSERT_EQ(::mkfifo("lonely.fifo", 0600), 0);
        const pid_t pid = start_child(
            [unit = c.unit] {
                bind(unit, "lonely.fifo");
                std::string line;
                if (unit == Unit::report_file) write_to(unit, "title");
                else read_from(unit, line);
                ::_exit(1);
            },
            "", &short_alarm);
        EXPECT_TRUE(wait_until([&] { return waits_in(pid, {"wait_for_partner", "fifo_open"}); }));
        signal_child(pid, c.sig);
        ChildEnd end = finish_child(pid);
        EXPECT_EQ(end.signal, c.sig) << end.err;
    }
}

// A stop while the report is a pipe with room: the whole lines buffered go
// into it, as into a file.
TEST_F(PipesAndDevices, StopGivesAPipeTheWholeLinesBuffered) {
    const int reader = open_report_fifo();
    ASSERT_GE(reader, 0);
    const pid_t pid = start_child(
        [] {
            bind(Unit::report_file, "report.fifo");
            write_to(Unit::report_file, "title");
            write_to(Unit::report_file, "heading");
            std::raise(SIGTERM);
        },
        "", &short_alarm);
    ChildEnd end = finish_child(pid);
    EXPECT_EQ(end.signal, SIGTERM) << end.err;
    EXPECT_EQ(drain(reader), "title\r\nheading\r\n");
    ::close(reader);
}

}  // namespace
}  // namespace orvika::test
