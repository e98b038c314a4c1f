// How the two file names the user gives become files: created when missing,
// overwritten and cut, kept when named again (in any spelling of the same
// name), asked for again when blank, refused when invalid, the permission
// and directory errors at the first transfer, and a FIFO read no further than
// its records go.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/e2e/report_lines.hpp"

namespace orvika::test {
namespace {

const std::string scenarios = scenario_heading + base_record;
const std::string report = title_and_heading + base_line;
const std::string two_prompts = first_prompt + "\n" + second_prompt + "\n";

TEST(FileConnection, ReportFiles) {
    std::string ten_lines;
    for (int i = 0; i < 10; ++i) {
        ten_lines += "an older report line that is longer than any of the new ones, " +
                     std::string(80, '#') + "\r\n";
    }
    const Case cases[] = {
        {"a longer existing report is cut after the last line written",
         {{"in", scenarios}, {"out", ten_lines}},
         "in\nout\nq\n",
         dialogue(1),
         "",
         0,
         {exact("in", scenarios), exact("out", report)}},
        {"trailing blanks are not part of the name",
         {{"in", scenarios}},
         "in   \nout    \nq\n",
         dialogue(1),
         "",
         0,
         {exact("in", scenarios), exact("out", report)}},
        {"a leading blank is part of the name",
         {{"in", scenarios}},
         "in\n out\nq\n",
         dialogue(1),
         "",
         0,
         {exact("in", scenarios), exact(" out", report)}},
        {"a doubled backslash is one separator",
         {{"in", scenarios}, directory("sub")},
         "in\nsub\\\\out.txt\nq\n",
         dialogue(1),
         "",
         0,
         {exact("in", scenarios), directory_left("sub"), exact("sub/out.txt", report)}},
        {"a read-only report ends the run at the title line",
         {{"in", scenarios}, read_only("out", "kept\r\n")},
         "in\nout\nq\n",
         two_prompts,
         "^Permission to write denied, unit= 9\nin the driver, writing the report's title line\n$",
         12,
         {exact("in", scenarios), exact("out", "kept\r\n")}},
        {"a report name that is a directory",
         {{"in", scenarios}, directory("out")},
         "in\nout\nq\n",
         two_prompts,
         "^Cannot read or write a directory, unit= 9\nin the driver, writing the report's title line\n$",
         8,
         {exact("in", scenarios), directory_left("out")}},
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

TEST(FileConnection, ScenarioFiles) {
    const std::string eof_at_first_line =
        "^End of file during read, unit= 2\nin the driver, reading the scenario file's first line\n$";
    const Case cases[] = {
        {"a read-only scenario file is read normally",
         {read_only("in", scenarios)},
         "in\nout\nq\n",
         dialogue(1),
         "",
         0,
         {exact("in", scenarios), exact("out", report)}},
        {"a scenario name that is a directory",
         {directory("in")},
         "in\nout\nq\n",
         two_prompts,
         "^Cannot read or write a directory, unit= 2\n"
         "in the driver, reading the scenario file's first line\n$",
         8,
         {directory_left("in"), exact("out", title_and_heading)}},
        {"a backslash-dot prefix is a separator on this system",
         {{"data.txt", scenarios}},
         ".\\data.txt\nout\nq\n",
         dialogue(1),
         "",
         0,
         {exact("data.txt", scenarios), exact("out", report)}},
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

// Named again after its end, in any spelling that denotes it, the scenario
// file is still bound at its end: its first-line read meets the end.
TEST(FileConnection, SameScenarioFileAgainIsAtItsEnd) {
    const std::string err =
        "^End of file during read, unit= 2\nin the driver, reading the scenario file's first line\n$";
    for (const std::string again : {"data.txt", "DATA.TXT", "./data.txt", ".\\data.txt", "data.txt  "}) {
        check_case({"data.txt then " + again,
                    {{"data.txt", scenarios}},
                    "data.txt\nout\n" + again + "\nout2\nq\n",
                    dialogue(1) + second_prompt + "\n",
                    err,
                    12,
                    {exact("data.txt", scenarios), exact("out", report),
                     exact("out2", title_and_heading)}});
    }
}

// The connection's own prompt is a pair of console lines like any other: each
// is preceded by the line end still pending, and it asks until a name comes.
TEST(FileConnection, BlankReplyAsksForTheName) {
    check_case({"blank replies to both prompts",
                {{"in", scenarios}},
                "\nin\n   \n\nout\nq\n",
                first_prompt + "\nPlease enter file name\n UNIT 2:" + "\n" + second_prompt +
                    "\nPlease enter file name\n UNIT 9:\nPlease enter file name\n UNIT 9:" +
                    "\n" + first_prompt + "\n",
                "",
                0,
                {exact("in", scenarios), exact("out", report)}});
}

// The blank-name prompt takes at most 255 characters of a reply and leaves
// the rest for the next console read, also when the reply already sits in
// the input read with the replies before it.
TEST(FileConnection, BlankNamePromptTakes255CharactersOfAReply) {
    const std::string other_scenarios = scenario_heading + worked_record;
    const std::string reply = "out" + std::string(252, ' ') + "in2" + std::string(42, ' ');
    ASSERT_EQ(reply.size(), 300u);
    check_case({"a 300-character reply after a blank one",
                {{"in", scenarios}, {"in2", other_scenarios}},
                "in\n\n" + reply + "\nout2\nq\n",
                first_prompt + "\n" + second_prompt + "\nPlease enter file name\n UNIT 9:" + "\n" +
                    first_prompt + "\n" + second_prompt + "\n" + first_prompt + "\n",
                "",
                0,
                {exact("in", scenarios), exact("in2", other_scenarios), exact("out", report),
                 exact("out2", title_and_heading + worked_line)}});
}

TEST(FileConnection, InvalidNames) {
    const Case cases[] = {
        {"a doubled slash in the report name leaves the scenario file as it was",
         {{"in", scenarios}},
         "in\nout//x\nq\n",
         two_prompts,
         "^Invalid file name for binding, unit= 9\nin the driver, connecting the report file\n$",
         8,
         {exact("in", scenarios)}},
        {"a slash after a backslash",
         {{"in", scenarios}},
         "in\nout\\/report.txt\nq\n",
         two_prompts,
         "^Invalid file name for binding, unit= 9\nin the driver, connecting the report file\n$",
         8,
         {exact("in", scenarios)}},
        {"a backslash after a blank",
         {},
         "my \\report.txt\nout\nq\n",
         first_prompt + "\n",
         "^Invalid file name for binding, unit= 2\nin the driver, connecting the scenario file\n$",
         8,
         {}},
        {"a separator in the 80th position",
         {},
         std::string(79, 'a') + "/\nq\n",
         first_prompt + "\n",
         "^Invalid file name for binding, unit= 2\nin the driver, connecting the scenario file\n$",
         8,
         {}},
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

// The file system takes a name only up to a NUL byte, so a name that holds
// one would reach another file: "out.txt", NUL, "zz" would reopen and
// overwrite the first report, "rep", NUL, "ort.txt" would create "rep". Such a
// name is refused as invalid, and asked for again at the blank-name prompt.
TEST(FileConnection, ANameWithANulByteNamesNoFile) {
    using namespace std::string_literals;
    const std::string invalid_report =
        "^Invalid file name for binding, unit= 9\nin the driver, connecting the report file\n$";
    const std::string other_scenarios = scenario_heading + worked_record;
    const Case cases[] = {
        {"after out.txt, out.txt NUL zz leaves the first report as it was",
         {{"in", scenarios}, {"in2", other_scenarios}},
         "in\nout.txt\nin2\nout.txt\0zz\nq\n"s,
         dialogue(1) + second_prompt + "\n",
         invalid_report,
         8,
         {exact("in", scenarios), exact("in2", other_scenarios), exact("out.txt", report)}},
        {"rep NUL ort.txt creates no file",
         {{"in", scenarios}},
         "in\nrep\0ort.txt\nq\n"s,
         two_prompts,
         invalid_report,
         8,
         {exact("in", scenarios)}},
        {"a scenario name with a NUL byte does not read the file before it",
         {{"in", scenarios}},
         "in\0x\nout\nq\n"s,
         first_prompt + "\n",
         "^Invalid file name for binding, unit= 2\nin the driver, connecting the scenario file\n$",
         8,
         {exact("in", scenarios)}},
        {"at the blank-name prompt the name is asked for again",
         {{"in", scenarios}},
         "in\n\nrep\0ort.txt\nout\nq\n"s,
         first_prompt + "\n" + second_prompt + "\nPlease enter file name\n UNIT 9:" +
             "\nPlease enter file name\n UNIT 9:\n" + first_prompt + "\n",
         "",
         0,
         {exact("in", scenarios), exact("out", report)}},
    };
    for (const Case& c : cases) {
        check_case(c);
    }
}

// A scenario file that is a FIFO is read a line at a time, as the records
// need them, and never ahead: the record whose period ends the file's records
// sends the dialogue back to the first prompt while the writer still holds
// the FIFO open, and the run ends then, not when the writer lets go.
TEST(FileConnection, AFifoIsReadNoFurtherThanTheRecordsNeed) {
    TempDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sent = scenario_heading + base_record + "12 7 0 0 2 90 760 0 40 10 8 5\n";

    std::mutex mutex;
    std::condition_variable run_over_changed;
    bool run_over = false;
    bool all_sent = false;
    std::thread writer([&] {
        // The FIFO opens for writing once the program has it open for reading.
        int fd = -1;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fd < 0 && std::chrono::steady_clock::now() < give_up) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        std::size_t done = 0;
        while (done < sent.size()) {
            const ssize_t n = ::write(fd, sent.data() + done, sent.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        std::unique_lock lock(mutex);
        all_sent = done == sent.size();
        // Held open until the run is over: a run that waited for the writer
        // to let go would wait until the time limit ended it.
        run_over_changed.wait(lock, [&] { return run_over; });
        lock.unlock();
        ::close(fd);
    });

    const RunOutput run = run_orvika(dir.path, "fifo\nout\nq\n", std::chrono::seconds(60));
    {
        std::lock_guard lock(mutex);
        run_over = true;
    }
    run_over_changed.notify_all();
    writer.join();

    EXPECT_TRUE(all_sent);
    ASSERT_FALSE(run.timed_out) << "the run waited for the writer to close the FIFO";
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, dialogue(1));
    EXPECT_EQ(read_file(dir / "out"), title_and_heading + base_line);
}

}  // namespace
}  // namespace orvika::test
