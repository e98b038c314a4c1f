// The bytes the console receives: each line's control blank is the previous
// line's end (dropped for the first line), the last end comes at the end of
// the run, and replies leave the pending end alone.
#include "runtime/console_lines.hpp"
#include "runtime/error_report.hpp"
#include "tests/runtime/child_run.hpp"

namespace orvika::test {
namespace {

// Checks the console's line ends first on ConsoleLines alone and then in whole child runs.
// console_line_bytes appends a line's bytes to out and leaves its end pending in the ConsoleLines;
// the next line or console_run_end gives that end out, and the latter only once. The child runs
// add replies, errors and the file name prompt, and compare standard output byte for byte. Input
// comes from a file, so typed replies are not echoed in the output.
TEST(ConsoleDiscipline, ControlBlankBecomesThePendingLineEnd) {
    ConsoleLines console;
    std::string out;
    console_line_bytes(console, " first", out);
    EXPECT_EQ(out, "first");
    console_line_bytes(console, " second", out);
    // A line holding just the control blank gives out the pending end and no text, and leaves its
    // own end pending. That is why two line feeds stand before the last line.
    console_line_bytes(console, " ", out);
    console_line_bytes(console, " * 0.015-sec", out);
    EXPECT_EQ(out, "first\nsecond\n\n* 0.015-sec");
    EXPECT_EQ(console_run_end(console), "\n");
    EXPECT_EQ(console_run_end(console), "");
}

TEST(ConsoleDiscipline, RunWithoutConsoleLinesEndsWithoutLineEnd) {
    ConsoleLines console;
    EXPECT_EQ(console_run_end(console), "");
}

using ConsoleRun = InTempDirectory;

TEST_F(ConsoleRun, FirstPromptThenQuit) {
    ChildEnd end = run_child(
        [] {
            write_to(Unit::standard_output, " Give Input File Name (q to quit): ");
            std::string reply;
            if (!read_from(Unit::standard_input, reply) || reply != "q") ::_exit(1);
            end_run();
        },
        "q\n");
    EXPECT_EQ(end.exit_status, 0);
    // The line feed comes from end_run. Reading the reply writes nothing, so it would be missing
    // if the run stopped without its normal end.
    EXPECT_EQ(end.out, "Give Input File Name (q to quit): \n");
    EXPECT_EQ(end.err, "");
}

// One reply ends with a carriage return and line feed, the other with a line feed alone; both
// arrive without their end.
TEST_F(ConsoleRun, PromptsRepliesAndAMessage) {
    ChildEnd end = run_child(
        [] {
            std::string reply;
            write_to(Unit::standard_output, " Give Input File Name (q to quit): ");
            if (!read_from(Unit::standard_input, reply) || reply != "data.txt") ::_exit(1);
            write_to(Unit::standard_output, " Give Output File Name: ");
            if (!read_from(Unit::standard_input, reply) || reply != "out.txt") ::_exit(2);
            write_to(Unit::standard_output, " R_JB can not be greater than R_Rup");
            end_run();
        },
        "data.txt\r\nout.txt\n");
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(end.out,
              "Give Input File Name (q to quit): \nGive Output File Name: \nR_JB can not be greater than R_Rup\n");
}

// run_child gives an empty input by default, so the first read already meets the end. A second
// read must say so again rather than fail.
TEST_F(ConsoleRun, ConsoleInputEndingIsTheEndOfItsInput) {
    ChildEnd end = run_child([] {
        std::string reply;
        if (read_from(Unit::standard_input, reply)) ::_exit(1);
        if (read_from(Unit::standard_input, reply)) ::_exit(2);
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
}

// The pending line end goes to standard output and the report to standard error, so the prompt's
// line is complete even when the run fails.
TEST_F(ConsoleRun, ErrorReportStillEndsThePendingConsoleLine) {
    ChildEnd end = run_child([] {
        write_to(Unit::standard_output, " Give Input File Name (q to quit): ");
        report_error(ErrorCode::end_of_file, {.channel = unit_number(Unit::standard_input)}, test_place);
    });
    EXPECT_EQ(end.exit_status, 12);
    EXPECT_EQ(end.out, "Give Input File Name (q to quit): \n");
    EXPECT_EQ(end.err, "End of file during read, unit= 5\nIn the test, at the transfer\n");
}

// The first empty line answers the program's own prompt. The bind then reads an empty line,
// blanks, "bad//name" and "asked.txt", so it asks four times. An invalid name typed here leads to
// another question, while the same name passed to bind ends the run.
TEST_F(ConsoleRun, BlankNameAsksOnTheConsoleUntilANameIsTyped) {
    ChildEnd end = run_child(
        [] {
            write_to(Unit::standard_output, " Give Input File Name (q to quit): ");
            std::string reply;
            read_from(Unit::standard_input, reply);
            bind(Unit::scenario_file, "");
            end_run();
        },
        "\n\n   \nbad//name\nasked.txt\n");
    EXPECT_EQ(end.exit_status, 0);
    // The leading line feed is the end of the line before. UNIT keeps a blank in front because
    // only the first character of a console line is taken as control.
    std::string asked = "\nPlease enter file name\n UNIT 2:";
    EXPECT_EQ(end.out, "Give Input File Name (q to quit): " + asked + asked + asked + asked + "\n");
    EXPECT_TRUE(std::filesystem::exists("asked.txt"));
}

TEST_F(ConsoleRun, PromptReadsAtMost255CharactersOfAReply) {
    // The first 255 characters are blanks, so no name; the rest of the line is
    // the next console read and names the file.
    ChildEnd end = run_child(
        [] {
            bind(Unit::report_file, "");
            std::string next;
            // The rest of the long line was used up by the second prompt, so nothing may be left
            // to read.
            if (read_from(Unit::standard_input, next)) ::_exit(1);
            end_run();
        },
        std::string(255, ' ') + "late.txt\n");
    EXPECT_EQ(end.exit_status, 0);
    // Nothing was pending at the first prompt, so no line feed stands before it.
    EXPECT_EQ(end.out, "Please enter file name\n UNIT 9:\nPlease enter file name\n UNIT 9:\n");
    EXPECT_TRUE(std::filesystem::exists("late.txt"));
}

// The single empty line answers the first prompt; the second meets the end of input, which is
// reported for unit 5, the console, and not for the unit being bound.
TEST_F(ConsoleRun, PromptEndsTheRunWhenConsoleInputEnds) {
    ChildEnd end = run_child([] { bind(Unit::scenario_file, "   "); }, "\n");
    EXPECT_EQ(end.exit_status, 12);
    EXPECT_EQ(end.err, "End of file during read, unit= 5\nIn the test, at the transfer\n");
    EXPECT_EQ(end.out, "Please enter file name\n UNIT 2:\nPlease enter file name\n UNIT 2:\n");
}

TEST_F(ConsoleRun, FailedConsoleWriteIsASystemError) {
    ChildEnd end = run_child([] {
        ::close(STDOUT_FILENO);
        // The body has no end_run, so status 12 shows that the write fails in this very call.
        // Output held back until the end of the run would let the body return and give 99.
        write_to(Unit::standard_output, " Give Input File Name (q to quit): ");
    });
    EXPECT_EQ(end.exit_status, 12);
    EXPECT_EQ(end.err.substr(0, end.err.find('\n')), "System error: bad file descriptor (write, errno 9), unit= 6");
}

// The read end is closed before the fork, so no process holds it and the child's write is certain
// to fail. The child starts with SIGPIPE at its default action, which would kill it, so start_run
// or the write itself has to prevent that.
TEST_F(ConsoleRun, ClosedPipeIsAnErrorNotASilentDeath) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    ChildEnd end = run_child([&] {
        ::dup2(fds[1], STDOUT_FILENO);
        write_to(Unit::standard_output, " Give Input File Name (q to quit): ");
    });
    ::close(fds[1]);
    // Shows that the child ended by itself; a death by SIGPIPE would put that signal's number here
    // and leave exit_status at -1.
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exit_status, 12);
    EXPECT_EQ(end.err.substr(0, end.err.find('\n')), "System error: broken pipe (write, errno 32), unit= 6");
}

}  // namespace
}  // namespace orvika::test
