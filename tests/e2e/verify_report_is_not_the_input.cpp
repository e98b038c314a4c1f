// A report named for the scenario file itself, under any of its names (the
// same name, another spelling, a hard link, a symlink, or the report of the
// pair before still bound), ends the run at the report's binding with a
// run-time error: no byte is written, and the file stays as it was, however
// long it is and on one CPU or all. Where the report is another file, or a
// device named for both, the run goes on as ever.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "bench/scenario_records.hpp"
#include "tests/e2e/report_lines.hpp"

namespace orvika::test {
namespace {

const std::string scenarios = scenario_heading + base_record;
const std::string same_file_error = "^Output file is the input file, unit= 9\n"
                                    "in the driver, connecting the report file\n$";

// The first prompt, the second, then the end of the run at the binding (the
// pending line end written as the run ends).
const std::string refused_dialogue = first_prompt + "\n" + second_prompt + "\n";

TEST(ReportIsTheInput, RefusedUnderEveryNameOfTheFile) {
    const Case cases[] = {
        {"the same name", {{"loop.txt", scenarios}}, "loop.txt\nloop.txt\nq\n", refused_dialogue,
         same_file_error, 12, {exact("loop.txt", scenarios)}},
        {"another spelling of the name", {{"loop.txt", scenarios}}, "loop.txt\n./loop.txt\nq\n",
         refused_dialogue, same_file_error, 12, {exact("loop.txt", scenarios)}},
        {"a scenario file the binding created", {}, "new.txt\nnew.txt\nq\n", refused_dialogue,
         same_file_error, 12, {exact("new.txt", "")}},
        // The first pair's report is kept whole; the second pair writes nothing.
        {"the report of the pair before, read now",
         {{"in", scenarios}},
         "in\nout\nout\nout\nq\n",
         first_prompt + "\n" + second_prompt + "\n" + first_prompt + "\n" + second_prompt + "\n",
         same_file_error,
         12,
         {exact("in", scenarios), exact("out", title_and_heading + base_line)}},
    };
    for (const Case& c : cases) check_case(c);
}

// Links are made in the run's directory, so they go beside the case table.
TEST(ReportIsTheInput, RefusedThroughAHardLinkOrASymlink) {
    for (const bool symbolic : {false, true}) {
        SCOPED_TRACE(symbolic ? "symlink" : "hard link");
        TempDir dir;
        write_file(dir / "loop.txt", scenarios);
        const std::string target = (dir / "loop.txt").string();
        const std::string link = (dir / "other.txt").string();
        ASSERT_EQ(symbolic ? ::symlink("loop.txt", link.c_str()) : ::link(target.c_str(), link.c_str()), 0);
        const RunOutput run = run_orvika(dir.path, "loop.txt\nother.txt\nq\n");
        EXPECT_EQ(run.exit_status, 12) << run.err;
        EXPECT_TRUE(std::regex_search(run.err, std::regex(same_file_error))) << run.err;
        EXPECT_EQ(read_file(dir / "loop.txt"), scenarios);
    }
}

// A file of records long past an output buffer, the audit's 200,010 bytes:
// before, the lines written ahead of the reads came back as records and the
// file grew until the disk was full (here, until the file size limit).
TEST(ReportIsTheInput, ALongFileStaysAsItWasOnOneCpuAndOnAll) {
    std::string records = scenario_heading;
    bench::ScenarioGenerator generator;
    while (records.size() < 200'010) {
        bench::append_record(generator, records);
        records.push_back('\n');
    }
    for (const bool one_cpu : {true, false}) {
        SCOPED_TRACE(one_cpu ? "one CPU" : "every CPU");
        TempDir dir;
        write_file(dir / "loop.txt", records);
        ChildSetup setup;
        setup.one_cpu = one_cpu;
        setup.cwd = dir.path.string();
        setup.stdin_bytes = "loop.txt\nloop.txt\nq\n";
        setup.program = "/bin/sh";
        // 16 MiB at most, whatever goes wrong.
        setup.args = {"-c", "ulimit -f 32768 && exec \"$0\"", orvika_bin()};
        const ChildResult child = run_child(setup, 60.0);
        ASSERT_FALSE(child.timed_out);
        EXPECT_EQ(child.signal, 0);
        EXPECT_EQ(child.status, 12) << child.err;
        EXPECT_TRUE(std::regex_search(child.err, std::regex(same_file_error))) << child.err;
        EXPECT_TRUE(read_file(dir / "loop.txt") == records) << "the scenario file was changed";
    }
}

TEST(ReportIsTheInput, ADeviceNamedForBothIsNoLoop) {
    struct stat null_device {};
    if (::stat("/dev/null", &null_device) != 0 || !S_ISCHR(null_device.st_mode))
        GTEST_SKIP() << "/dev/null is no device on this machine";
    TempDir dir;
    const RunOutput run = run_orvika(dir.path, "/dev/null\n/dev/null\nq\n");
    // /dev/null holds no first line: the end-of-file error, as before.
    EXPECT_EQ(run.exit_status, 12);
    EXPECT_TRUE(std::regex_search(run.err, std::regex("^End of file during read, unit= 2\n"))) << run.err;
}

}  // namespace
}  // namespace orvika::test
