// Text the program drops is never held: a first line of 200 MB (it keeps 80
// characters), 200 MB after the twelfth value of a record, 200 MB of blanks
// before a record's values, all run under an address-space limit smaller
// than that text, on one CPU and on all, and give the report of the same
// file without that text. The scenario file is a FIFO the test fills as the
// run reads it, so no such file is ever written to disk.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/e2e/report_lines.hpp"
#include "tests/support/sanitizers.hpp"

namespace orvika::test {
namespace {

constexpr std::size_t long_text_bytes = 200u << 20;
constexpr long limit_kib = 150'000;  // below the long text: it cannot be held

// A scenario file: `before`, then `filler` repeated to long_text_bytes,
// then `after`.
struct LongFile {
    std::string before;
    char filler;
    std::string after;
};

// Writes the file into the FIFO as the run reads it; stops when the run has
// gone (a write then fails: SIGPIPE is ignored here).
void feed(const std::string& fifo, const LongFile& file) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const auto put = [fd](const char* bytes, std::size_t n) {
        while (n != 0) {
            const ssize_t wrote = ::write(fd, bytes, n);
            if (wrote <= 0) return false;
            bytes += wrote;
            n -= static_cast<std::size_t>(wrote);
        }
        return true;
    };
    const std::string block(1u << 20, file.filler);
    bool open = put(file.before.data(), file.before.size());
    for (std::size_t sent = 0; open && sent < long_text_bytes; sent += block.size())
        open = put(block.data(), block.size());
    if (open) put(file.after.data(), file.after.size());
    ::close(fd);
}

ChildResult run_under_limit(const LongFile& file, bool one_cpu, std::string& report) {
    ::signal(SIGPIPE, SIG_IGN);
    TempDir dir;
    const std::string fifo = (dir / "in.txt").string();
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer(feed, fifo, file);
    ChildSetup setup;
    setup.one_cpu = one_cpu;
    setup.cwd = dir.path.string();
    setup.stdin_bytes = "in.txt\nout.txt\nq\n";
    setup.program = "/bin/sh";
    setup.args = {"-c", "ulimit -v " + std::to_string(limit_kib) + " && exec \"$0\"", orvika_bin()};
    const ChildResult child = run_child(setup, 120.0);
    // A run that never opened the FIFO leaves the writer waiting in open().
    if (!child.exited || child.status != 0) {
        const int unblock = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        if (unblock >= 0) ::close(unblock);
    } else {
        writer.join();
    }
    report = read_file(dir / "out.txt");
    return child;
}

struct DroppedText {
    const char* name;
    LongFile file;
};

const DroppedText dropped_texts[] = {
    {"a first line of 200 MB", {"PERIOD ", 'x', "\n" + base_record + base_record}},
    {"200 MB after the twelfth value", {"PERIOD\n0.01 7 0 0 2 90 760 0 40 10 8 5 ", '#', "\n" + base_record}},
    {"200 MB of blanks before the values", {"PERIOD\n", ' ', base_record + base_record}},
};

class DroppedTextUnderALimit : public ::testing::TestWithParam<std::tuple<DroppedText, bool>> {};

TEST_P(DroppedTextUnderALimit, GivesTheReportOfTheFileWithoutIt) {
    if (under_sanitizer) GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    const auto& [text, one_cpu] = GetParam();
    std::string report;
    const ChildResult child = run_under_limit(text.file, one_cpu, report);
    ASSERT_FALSE(child.timed_out);
    EXPECT_EQ(child.signal, 0);
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.err, "");
    EXPECT_EQ(child.out, dialogue(1));
    EXPECT_EQ(report, title_and_heading + base_line + base_line);
}

INSTANTIATE_TEST_SUITE_P(Texts, DroppedTextUnderALimit,
                         ::testing::Combine(::testing::ValuesIn(dropped_texts), ::testing::Bool()),
                         [](const auto& test) {
                             std::string name = std::get<0>(test.param).name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + (std::get<1>(test.param) ? "_one_cpu" : "_every_cpu");
                         });

// A value is held whole, however long (it reads as the same digits written
// short): one longer than the memory there is ends the run as a system
// error, never an uncaught exception, with the lines before it kept.
TEST(AValueLongerThanTheMemory, IsASystemErrorWithTheLinesBeforeItKept) {
    if (under_sanitizer) GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    for (const bool one_cpu : {true, false}) {
        SCOPED_TRACE(one_cpu ? "one CPU" : "every CPU");
        std::string report;
        const LongFile file{"PERIOD\n" + base_record + "0.01 7 0 0 2 90 760 0 40 10 8 ", '0', "5\n"};
        const ChildResult child = run_under_limit(file, one_cpu, report);
        ASSERT_FALSE(child.timed_out);
        EXPECT_EQ(child.signal, 0);
        EXPECT_EQ(child.status, 12);
        EXPECT_EQ(child.err, "System error: cannot allocate memory (read, errno 12), unit= 2\n"
                             "in the driver, reading a scenario record\n");
        EXPECT_EQ(report, title_and_heading + base_line);
    }
}

}  // namespace
}  // namespace orvika::test
