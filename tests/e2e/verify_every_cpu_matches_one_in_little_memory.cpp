// A run on every CPU the process may use gives the bytes and the status of a
// run on one CPU where memory is short: under a stack limit so small that
// every worker overflows its stack (one report of one fault, as on one CPU,
// however many threads fault at once), under an address-space limit (the
// worker threads' stacks and chunks cannot all be had, so fewer workers or
// none do the work), and on a file whose lines are far longer than a chunk of
// the workers (those lines go the one-by-one way, and the workers' memory
// stays what it is on short lines).

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/scenario_records.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/run_orvika.hpp"
#include "tests/support/sanitizers.hpp"

namespace orvika::test {
namespace {

std::string records(int count) {
    std::string bytes;
    bench::ScenarioGenerator generator;
    for (int i = 0; i < count; ++i) {
        bench::append_record(generator, bytes);
        bytes.push_back('\n');
    }
    return bytes;
}

std::string plain_records(int count) {
    return "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n" + records(count);
}

struct Outcome {
    ChildResult child;
    std::string report;
};

// The dialogue on `scenarios` in a fresh directory, under `ulimit -v` when
// `kib` is not 0.
Outcome run_on(const std::string& scenarios, bool one_cpu, long kib = 0) {
    TempDir dir;
    write_file(dir / "in.txt", scenarios);
    ChildSetup setup;
    setup.one_cpu = one_cpu;
    setup.cwd = dir.path.string();
    setup.stdin_bytes = "in.txt\nout.txt\nq\n";
    if (kib == 0) {
        setup.program = orvika_bin();
    } else {
        setup.program = "/bin/sh";
        setup.args = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\"", orvika_bin()};
    }
    Outcome run;
    run.child = run_child(setup, 120.0);
    run.report = read_file(dir / "out.txt");
    return run;
}

void expect_same(const Outcome& all, const Outcome& one) {
    ASSERT_FALSE(all.child.timed_out);
    ASSERT_FALSE(one.child.timed_out);
    EXPECT_EQ(all.child.signal, one.child.signal);
    EXPECT_EQ(all.child.status, one.child.status) << all.child.err;
    EXPECT_EQ(all.child.out, one.child.out);
    EXPECT_EQ(all.child.err, one.child.err);
    // Not EXPECT_EQ on the bytes: a report is megabytes.
    EXPECT_TRUE(all.report == one.report) << all.report.size() << " bytes against " << one.report.size();
}

// The dialogue under `ulimit -s` of `kib`, the records and their outcome on
// standard error; the report's length depends on when the fault comes.
ChildResult run_with_stack(const std::string& dir, bool one_cpu, long kib) {
    ChildSetup setup;
    setup.one_cpu = one_cpu;
    setup.cwd = dir;
    setup.stdin_bytes = "in.txt\nout.txt\nq\n";
    // prlimit, not the shell's ulimit: a shell under the limit can overflow
    // its own stack before it starts the program. The stack's place not
    // randomised (setarch -R): with it, how much of the limit the main
    // thread has left moves from run to run, and one run in five on one CPU
    // fitted under 20 KiB.
    setup.program = "/usr/bin/setarch";
    setup.args = {"-R", "/usr/bin/prlimit", "--stack=" + std::to_string(kib * 1024), orvika_bin()};
    return run_child(setup, 120.0);
}

TEST(UnderAStackLimit, FaultsOfManyWorkersAtOnceGiveOneCpusOneReport) {
    if (under_sanitizer) GTEST_SKIP() << "a sanitizer's runtime needs more stack than the limit leaves";
    TempDir dir;
    std::string scenarios = "h\n";
    for (int i = 0; i < 1'000'000; ++i) scenarios += "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n";
    write_file(dir / "in.txt", scenarios);
    // The largest of these limits at which one CPU overflows: how much stack
    // a record takes depends on the build (its maths library, its inlining),
    // and below 12 KiB the program may not start at all. A run that fits
    // tries a smaller limit; one that faults must report it.
    long kib = 0;
    ChildResult one;
    for (long limit : {16L, 14L, 12L}) {
        one = run_with_stack(dir.path.string(), true, kib = limit);
        if (!(one.exited && one.status == 0)) break;
    }
    if (one.exited && one.status == 0) GTEST_SKIP() << "this build's record step fits in a 12 KiB stack";
    ASSERT_EQ(one.status, 240) << one.err;
    ASSERT_EQ(one.err, "Run ended abnormally: stack overflow (SIGSEGV)\n"
                       "Error summary: 1 processor fault, exit status 240\n");
    // Two or more reports came out in about half the runs when each faulting
    // thread reported.
    for (int run = 0; run < 8; ++run) {
        const ChildResult all = run_with_stack(dir.path.string(), false, kib);
        ASSERT_FALSE(all.timed_out);
        EXPECT_EQ(all.status, one.status) << "run " << run;
        EXPECT_EQ(all.out, one.out) << "run " << run;
        EXPECT_EQ(all.err, one.err) << "run " << run;
    }
}

// Limits at which one CPU still runs the whole file: about ten and three
// times what one CPU needs, and just above it; every CPU must then too.
class UnderAMemoryLimit : public ::testing::TestWithParam<long> {};

TEST_P(UnderAMemoryLimit, EveryCpuMatchesOne) {
    if (under_sanitizer) GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    const std::string scenarios = plain_records(100'000);
    const Outcome one = run_on(scenarios, true, GetParam());
    ASSERT_EQ(one.child.status, 0) << one.child.err;
    ASSERT_EQ(std::count(one.report.begin(), one.report.end(), '\n'), 100'002);
    expect_same(run_on(scenarios, false, GetParam()), one);
}

INSTANTIATE_TEST_SUITE_P(Limits, UnderAMemoryLimit, ::testing::Values(100'000L, 30'000L, 12'000L),
                         [](const ::testing::TestParamInfo<long>& limit) {
                             return std::to_string(limit.param) + "KiB";
                         });

// Plain records between lines of 4 MiB, each one a record followed by text:
// every CPU gives the bytes of one, and its peak memory is a small multiple
// of the longest line (which the one-by-one reader must hold), not of the
// number of chunks.
TEST(LinesLongerThanAChunk, EveryCpuMatchesOneInBoundedMemory) {
    std::string scenarios = plain_records(5'000);
    const std::string text(4 << 20, 'x');
    for (int i = 0; i < 12; ++i) {
        scenarios += "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18." + std::to_string(i) + " " + text + "\n";
        scenarios += records(3'000);
    }
    const Outcome all = run_on(scenarios, false);
    rusage children{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &children), 0);
    const Outcome one = run_on(scenarios, true);
    ASSERT_EQ(one.child.status, 0) << one.child.err;
    expect_same(all, one);
    // The largest of this program's children so far: the run on every CPU.
    if (!under_sanitizer) {
        EXPECT_LT(children.ru_maxrss, 64L << 10) << "KiB at peak";
    }
}

}  // namespace
}  // namespace orvika::test
