// The driver's job on one file pair as a function (core/file_pair_job.hpp)
// does what the real program does with the same scenario file: the same
// report bytes, and where the program stops, the same stop: its console
// message for a rejected scenario, its standard error report for a run-time
// error, its exit status.

#include <gtest/gtest.h>

#include <string>

#include <orvika/file_pair.hpp>
#include <orvika/memory_port.hpp>
#include "tests/support/run_orvika.hpp"

namespace orvika::test {
namespace {

const std::string head = "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\r\n";
const std::string good = "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n";

struct JobCase {
    const char* name;
    std::string scenarios;
    FilePairOutcome::Status status;
    std::size_t result_lines;
};

const JobCase cases[] = {
    {"records over lines, nulls and repeats",
     head + "0.2,6.5\r\n\r\n1 0 3 45 760 0 -999 20 18.5 18.5\r\n1.0 ,, 2*0 3* /\r\n"
            "0.5 7 1 0 3 45 270 0 ,, 20 2*18.5 junk\r\n",
     FilePairOutcome::Status::finished, 3},
    {"period out of range ends the file", head + good + "12 1 1 1 1 1 1 1 1 1 1 1\r\n" + good,
     FilePairOutcome::Status::finished, 1},
    {"a short last record", head + good + "0.3 7\r\n", FilePairOutcome::Status::finished, 1},
    {"only a first line", "x", FilePairOutcome::Status::finished, 0},
    {"period not in the table", head + good + "0.015 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\r\n",
     FilePairOutcome::Status::rejected, 1},
    {"a failed check", head + good + good + "0.2 6.5 1 0 3 45 760 0 -999 20 21 18.5\r\n",
     FilePairOutcome::Status::rejected, 2},
    {"a malformed record", head + good + "0.2 6.5 1 0 3 45 7x60 0 -999 20 18.5 18.5\r\n",
     FilePairOutcome::Status::run_time_error, 1},
    {"no first line", "", FilePairOutcome::Status::run_time_error, 0},
    {"the cosh range", head + good + "0.2 100 1 0 3 45 760 0 40 20 18.5 18.5\r\n",
     FilePairOutcome::Status::run_time_error, 1},
};

TEST(FilePairJob, StopsWhereTheProgramStopsWithItsBytesAndWords) {
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        lay_out(dir.path, {{"in", c.scenarios}});
        const RunOutput program = run_orvika(dir.path, "in\nout\nq\n");
        ASSERT_FALSE(program.timed_out);

        MemoryPort scenarios(c.scenarios, 2);
        MemoryPort report("", 9);
        const FilePairOutcome job = run_file_pair(scenarios, report);

        EXPECT_EQ(job.status, c.status);
        EXPECT_EQ(job.result_lines, c.result_lines);
        EXPECT_EQ(report.output, read_file(dir.path / "out"));
        EXPECT_EQ(job.exit_status, program.exit_status);
        switch (c.status) {
            case FilePairOutcome::Status::finished:
                EXPECT_EQ(job.message, "");
                EXPECT_EQ(program.err, "");
                break;
            case FilePairOutcome::Status::rejected:
                // The console's last line, after the echo of the second reply.
                EXPECT_TRUE(program.out.ends_with("\n" + job.message + "\n")) << program.out;
                EXPECT_EQ(program.err, "");
                break;
            case FilePairOutcome::Status::run_time_error:
                EXPECT_EQ(job.message, program.err);
                break;
        }
    }
}

}  // namespace
}  // namespace orvika::test
