// What binding and writing do to the files on disk: creation at binding, the
// cut after the last line written, the same file given again, another file
// closing the first, directories, read-only files and the 8192-byte pieces.
#include <sys/stat.h>

#include "runtime/error_report.hpp"
#include "tests/runtime/child_run.hpp"

namespace orvika::test {
namespace {

namespace fs = std::filesystem;

using ChannelFiles = InTempDirectory;

// Runs binds and transfers in a forked child and then checks, from the parent, the child's exit
// status and the files it left in the test's temporary directory. A gtest assertion failing in the
// child would not reach the parent, so the child reports a wrong read through _exit with a small
// number. Children that call end_run show what a normal end leaves on disk; those that call _exit
// show what had reached the file by then. This text, 320 bytes in ten lines, is the old content
// that shorter output must replace or that reading must leave alone.
std::string ten_lines() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "old line " + std::to_string(i) + " with some more text\r\n";
    return text;
}

TEST_F(ChannelFiles, MissingFileIsCreatedAtBindingAndStaysEmpty) {
    ChildEnd end = run_child([] {
        bind(Unit::scenario_file, "new.txt");
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    // Must hold before the size is asked for, because file_size throws on a missing file.
    ASSERT_TRUE(fs::exists("new.txt"));
    EXPECT_EQ(fs::file_size("new.txt"), 0u);
}

// Binding a missing name for reading creates an empty file, so the first read returns false
// instead of ending the run with an error.
TEST_F(ChannelFiles, ReadOfACreatedFileMeetsItsEnd) {
    ChildEnd end = run_child([] {
        bind(Unit::scenario_file, "missing.txt");
        std::string line;
        // Different exit numbers tell which of the two reads wrongly found a line.
        if (read_from(Unit::scenario_file, line)) ::_exit(1);
        if (read_from(Unit::scenario_file, line)) ::_exit(2);  // the end stays the end
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_TRUE(fs::exists("missing.txt"));
}

// The new lines take 5, 6 and 2 bytes, so the file shrinks from 320 bytes to 13. Without the cut,
// the old text from byte 14 on would follow them.
TEST_F(ChannelFiles, ReportLongerThanWrittenIsCutAfterTheLastLine) {
    write_file("report.txt", ten_lines());
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "report.txt");
        write_to(Unit::report_file, "one");
        // The leading blank belongs to the line here; only the console takes it as a control
        // character.
        write_to(Unit::report_file, " two");
        // An empty line still writes its line end.
        write_to(Unit::report_file, "");
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(read_file("report.txt"), "one\r\n two\r\n\r\n");
}

// The second bind closes report.txt although nothing was written to it. The cut therefore has to
// depend on a write having happened, or closing would empty the file.
TEST_F(ChannelFiles, BoundButNeverWrittenFileIsLeftAsFound) {
    write_file("report.txt", ten_lines());
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "report.txt");
        bind(Unit::report_file, "other.txt");
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(read_file("report.txt"), ten_lines());
}

TEST_F(ChannelFiles, OnlyReadFileIsNeverCut) {
    write_file("data.txt", ten_lines());
    ChildEnd end = run_child([] {
        bind(Unit::scenario_file, "data.txt");
        std::string line;
        // The line comes back without its end, carriage return included. One line is read and nine
        // are left, so a cut at the read position would show in the parent's check.
        if (!read_from(Unit::scenario_file, line) || line != "old line 0 with some more text") ::_exit(1);
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(read_file("data.txt"), ten_lines());
}

// Any spelling that names the bound file keeps the channel as it is: the
// report continues where it was, pending output included.
class SameReportName : public ChannelFiles, public ::testing::WithParamInterface<const char*> {};

TEST_P(SameReportName, SecondReportFollowsTheFirst) {
    write_file("report.txt", ten_lines());
    std::string again = GetParam();
    // Capturing by reference is fine across the fork: the child has its own copy of the parent's
    // memory, and run_child returns only after the child has ended.
    ChildEnd end = run_child([&] {
        bind(Unit::report_file, "report.txt");
        write_to(Unit::report_file, "first");
        bind(Unit::report_file, again);
        write_to(Unit::report_file, "second");
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    // Had the second bind opened the file anew, "second" would have overwritten or replaced
    // "first".
    EXPECT_EQ(read_file("report.txt"), "first\r\nsecond\r\n");
    // On a case-sensitive file system, a bind that took the upper-case spelling literally would
    // leave this second file behind.
    EXPECT_FALSE(fs::exists("REPORT.TXT"));
}

// The spellings vary the letter case, a leading "./" or ".\" and trailing blanks. text80 pads
// every name with blanks to 80 characters, so the last spelling reaches the channel just like the
// first.
INSTANTIATE_TEST_SUITE_P(Spellings, SameReportName,
                         ::testing::Values("report.txt", "REPORT.TXT", "./report.txt", ".\\report.txt",
                                           "report.txt      "));

class SameScenarioName : public ChannelFiles, public ::testing::WithParamInterface<const char*> {};

// Binding the same file again must not rewind it. If it did, the read after the loop would find
// "title" again and the child would leave with 1.
TEST_P(SameScenarioName, ScenarioFileReadToItsEndStaysAtItsEnd) {
    write_file("data.txt", "title\r\n1 2 3\r\n");
    std::string again = GetParam();
    ChildEnd end = run_child([&] {
        bind(Unit::scenario_file, "data.txt");
        std::string line;
        while (read_from(Unit::scenario_file, line)) {
        }
        bind(Unit::scenario_file, again);
        if (read_from(Unit::scenario_file, line)) ::_exit(1);
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Spellings, SameScenarioName, ::testing::Values("data.txt", "DATA.TXT", ".\\data.txt"));

// The close happens inside the second bind, where the buffered line is written and the 320 old
// bytes are cut to 11.
TEST_F(ChannelFiles, AnotherNameClosesAndCutsTheFirstAtOnce) {
    write_file("a.txt", ten_lines());
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "a.txt");
        write_to(Unit::report_file, "only line");
        bind(Unit::report_file, "b.txt");
        ::_exit(0);  // no end of the run: only the rebinding can have closed a.txt
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(read_file("a.txt"), "only line\r\n");
    EXPECT_TRUE(fs::exists("b.txt"));
}

// The counterpart of SameScenarioName: with b.txt bound in between, a.txt has been closed, so its
// earlier end is forgotten. The files end their lines with a bare line feed, which reading accepts
// as well as the carriage return pair.
TEST_F(ChannelFiles, ScenarioFileGivenAgainAfterAnotherStartsAtItsFirstLine) {
    write_file("a.txt", "a1\nend\n");
    write_file("b.txt", "b1\n");
    ChildEnd end = run_child([] {
        std::string line;
        bind(Unit::scenario_file, "a.txt");
        while (read_from(Unit::scenario_file, line)) {
        }
        bind(Unit::scenario_file, "b.txt");
        bind(Unit::scenario_file, "a.txt");
        if (!read_from(Unit::scenario_file, line) || line != "a1") ::_exit(1);
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
}

TEST_F(ChannelFiles, OutputGoesOutInPiecesOfAtMost8192Bytes) {
    // 100 lines of 100 bytes: one full buffer has gone out, the rest waits.
    const std::string line(98, 'x');
    ChildEnd cut_short = run_child([&] {
        bind(Unit::report_file, "report.txt");
        for (int i = 0; i < 100; ++i) write_to(Unit::report_file, line);
        ::_exit(0);
    });
    EXPECT_EQ(cut_short.exit_status, 0);
    // Of the 10000 bytes, 8192 are on disk and 1808 were lost with the child's memory. The border
    // falls 92 bytes into the 82nd line, so pieces are cut by size and not at line ends.
    EXPECT_EQ(fs::file_size("report.txt"), 8192u);

    // The same lines again, but with end_run, which has to write the 1808 bytes still waiting.
    ChildEnd complete = run_child([&] {
        bind(Unit::report_file, "whole.txt");
        for (int i = 0; i < 100; ++i) write_to(Unit::report_file, line);
        end_run();
    });
    EXPECT_EQ(complete.exit_status, 0);
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += line + "\r\n";
    EXPECT_EQ(read_file("whole.txt"), expected);
}

// With its line end the line takes 20002 bytes, more than two full buffers of 8192, and must come
// out without a gap or an extra line end.
TEST_F(ChannelFiles, LineLongerThanTheBufferIsWrittenWhole) {
    const std::string line(20000, 'y');
    ChildEnd end = run_child([&] {
        bind(Unit::report_file, "report.txt");
        write_to(Unit::report_file, line);
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(read_file("report.txt"), line + "\r\n");
}

// Trailing blanks cannot be told from the padding of the 80-character name, so they never become
// part of a file name, while a leading blank does.
TEST_F(ChannelFiles, TrailingBlanksAreDroppedLeadingBlanksKept) {
    ChildEnd end = run_child([] {
        bind(Unit::report_file, " lead.txt   ");
        bind(Unit::scenario_file, "trail.txt        ");
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_TRUE(fs::exists(" lead.txt"));
    EXPECT_TRUE(fs::exists("trail.txt"));
}

// The literal holds two backslashes in a row. They are accepted, whereas two slashes are refused
// as an invalid name, so the name check has to tell the two characters apart. The folder is made
// first because binding does not create folders.
TEST_F(ChannelFiles, BackslashesReachTheFileSystemAsSlashes) {
    fs::create_directory("out");
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "out\\\\report.txt");
        write_to(Unit::report_file, "r");
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(read_file("out/report.txt"), "r\r\n");
}

// One way for a run to fail. setup prepares the directory in the parent, before the fork, and may
// be empty; run is the child's body. message is the first line of the error report with its line
// end; the place line that follows is the same in each case.
struct FailureCase {
    const char* name;
    std::function<void()> setup;
    std::function<void()> run;
    int status;
    const char* message;
};

class ChannelFailure : public ChannelFiles, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ChannelFailure, EndsTheRunWithItsReport) {
    const FailureCase& c = GetParam();
    // Calling an empty std::function throws, and the cases with nullptr have nothing to prepare.
    if (c.setup) c.setup();
    ChildEnd end = run_child(c.run);
    EXPECT_EQ(end.exit_status, c.status);
    // The report is split after its first line feed. If there is none, find gives npos and adding
    // 1 wraps to 0, so this part is empty and the comparison fails without substr throwing.
    EXPECT_EQ(end.err.substr(0, end.err.find('\n') + 1), c.message);
    EXPECT_EQ(end.err.substr(end.err.find('\n') + 1), "In the test, at the transfer\n");
}

// A run that meets no error returns from its body and ends with 99, which matches no status here.
// Directories and files without the needed permission fail at the transfer; a missing folder or a
// bad name fails in bind. In slash_in_last_position, 79 letters and the slash fill all 80
// characters, so no blank follows the slash.
const FailureCase failure_cases[] = {
    {"directory_written", [] { fs::create_directory("dir"); },
     [] {
         bind(Unit::report_file, "dir");
         write_to(Unit::report_file, "title");
     },
     8, "Cannot read or write a directory, unit= 9\n"},
    {"directory_read", [] { fs::create_directory("dir"); },
     [] {
         bind(Unit::scenario_file, "dir");
         std::string line;
         read_from(Unit::scenario_file, line);
     },
     8, "Cannot read or write a directory, unit= 2\n"},
    {"read_only_report", [] {
         write_file("report.txt", "kept\r\n");
         fs::permissions("report.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     [] {
         bind(Unit::report_file, "report.txt");
         write_to(Unit::report_file, "title");
     },
     12, "Permission to write denied, unit= 9\n"},
    {"unreadable_scenario", [] {
         write_file("data.txt", "x\n");
         fs::permissions("data.txt", fs::perms::owner_write);
     },
     [] {
         bind(Unit::scenario_file, "data.txt");
         std::string line;
         read_from(Unit::scenario_file, line);
     },
     12, "Permission to read denied, unit= 2\n"},
    {"missing_folder", nullptr, [] { bind(Unit::report_file, "no_such_folder/report.txt"); }, 12,
     "System error: no such file or directory (open, errno 2), unit= 9\n"},
    {"slash_slash", nullptr, [] { bind(Unit::report_file, "out//report.txt"); }, 8, "Invalid file name for binding, unit= 9\n"},
    {"backslash_slash", nullptr, [] { bind(Unit::report_file, "out\\/report.txt"); }, 8,
     "Invalid file name for binding, unit= 9\n"},
    {"blank_backslash", nullptr, [] { bind(Unit::scenario_file, "my \\report.txt"); }, 8,
     "Invalid file name for binding, unit= 2\n"},
    {"slash_in_last_position", nullptr, [] { bind(Unit::report_file, std::string(79, 'a') + "/"); }, 8,
     "Invalid file name for binding, unit= 9\n"},
};

// gtest accepts only letters, digits and underscores in these names, so each name in the table
// must keep to them and be unique.
INSTANTIATE_TEST_SUITE_P(Conditions, ChannelFailure, ::testing::ValuesIn(failure_cases),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// Compare directory_written above: the same bind with no transfer after it ends normally and
// reports nothing.
TEST_F(ChannelFiles, DirectoryBindsAndFailsOnlyAtItsFirstTransfer) {
    fs::create_directory("dir");
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "dir");
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(end.err, "");
}

// Only the owner's read permission is left, so binding for input must not insist on being able to
// write.
TEST_F(ChannelFiles, ReadOnlyScenarioFileReadsNormally) {
    write_file("data.txt", "title\r\nvalues\r\n");
    fs::permissions("data.txt", fs::perms::owner_read);
    ChildEnd end = run_child([] {
        bind(Unit::scenario_file, "data.txt");
        std::string first, second;
        // The reads run from left to right and stop at the first failure, so second is compared
        // only once both lines are in.
        if (!read_from(Unit::scenario_file, first) || !read_from(Unit::scenario_file, second) || second != "values") ::_exit(1);
        end_run();
    });
    EXPECT_EQ(end.exit_status, 0);
}

// The run ends inside the third bind, so the child leaves with the error's status 8 and not with
// the 99 of a body that returns.
TEST_F(ChannelFiles, InvalidNameLeavesTheBoundFileAsItIs) {
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "report.txt");
        write_to(Unit::report_file, "before");
        bind(Unit::report_file, "out//x");
    });
    EXPECT_EQ(end.exit_status, 8);
    // The error closes every channel: the line written before it is kept.
    EXPECT_EQ(read_file("report.txt"), "before\r\n");
}

TEST_F(ChannelFiles, ErrorKeepsEveryLineWrittenBeforeIt) {
    write_file("report.txt", ten_lines());
    ChildEnd end = run_child([] {
        bind(Unit::report_file, "report.txt");
        write_to(Unit::report_file, "title");
        write_to(Unit::report_file, "heading");
        // Nothing was read from the scenario file; the detail only supplies the report's text.
        // Closing on an error also cuts the old content, from 320 bytes down to the 16 of the two
        // lines.
        report_error(ErrorCode::invalid_decimal_character,
                     {.channel = unit_number(Unit::scenario_file), .character = 'x', .record = "0.2x"}, test_place);
    });
    EXPECT_EQ(end.exit_status, 4);
    EXPECT_EQ(read_file("report.txt"), "title\r\nheading\r\n");
}

}  // namespace
}  // namespace orvika::test
