// Files that cannot be used as the dialogue names them, run as the real
// binary: a scenario file nobody may read, a report name that is a directory,
// a scenario file that vanishes while the program waits for the report name.
// Permissions are judged from the mode bits, so these hold for root too.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <string>

#include "tests/support/child_process.hpp"

namespace {

using namespace orvika::test;

const std::string scenario =
    "PERIOD M F_RV F_NM Z_TOR DIP V_S30 F_VS Z1 R_Rup R_JB R_x\n"
    "0.2 6.5 1 0 3 45 760 0 -999 20 18.5 18.5\n";

const std::string title_and_heading =
    "Veltran and Osterby, 2008\r\n"
    " PERIOD    M   R_Rup    R_JB     R_x  V_S30 F_VS     Z1 F_RV F_NM Z_TOR   DIP PSA_Ref     PSA"
    "     NL0     Tau Sigma_N0 Total_Sigma\r\n";

bool mentions(const std::string& err, const char* pattern) {
    return std::regex_search(err, std::regex(pattern, std::regex::icase));
}

ChildSetup dialogue(const TempDir& dir, const std::string& input) {
    ChildSetup setup;
    setup.program = orvika_bin();
    setup.cwd = dir.path.string();
    setup.stdin_bytes = input;
    return setup;
}

TEST(FileConditions, ScenarioFileWithoutReadPermissionEndsAtTheFirstLine) {
    TempDir dir;
    write_file(dir / "in.txt", scenario);
    ASSERT_EQ(::chmod((dir / "in.txt").c_str(), 0200), 0);
    ChildResult r = run_child(dialogue(dir, "in.txt\nout.txt\nq\n"));
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 12) << r.err;
    EXPECT_TRUE(mentions(r.err, "permission.*unit= 2")) << r.err;
    // The title and heading go out before the first line is read.
    EXPECT_EQ(read_file(dir / "out.txt"), title_and_heading);
    EXPECT_EQ(read_file(dir / "in.txt"), scenario);
}

TEST(FileConditions, ReportNameThatIsADirectoryEndsAtTheTitle) {
    TempDir dir;
    write_file(dir / "in.txt", scenario);
    std::filesystem::create_directory(dir / "out");
    ChildResult r = run_child(dialogue(dir, "in.txt\nout\nq\n"));
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_TRUE(mentions(r.err, "director.*unit= 9")) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "out"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
    EXPECT_EQ(read_file(dir / "in.txt"), scenario);
}

TEST(FileConditions, ScenarioNameThatIsADirectoryEndsAtTheFirstLine) {
    TempDir dir;
    std::filesystem::create_directory(dir / "in");
    ChildResult r = run_child(dialogue(dir, "in\nout.txt\nq\n"));
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 8) << r.err;
    EXPECT_TRUE(mentions(r.err, "director.*unit= 2")) << r.err;
    EXPECT_EQ(read_file(dir / "out.txt"), title_and_heading);
}

// Binding made the file exist; opening at the first read creates it again,
// empty, so that read meets the end of the file.
TEST(FileConditions, ScenarioFileDeletedAtTheSecondPromptIsCreatedAgainEmpty) {
    TempDir dir;
    write_file(dir / "in.txt", scenario);
    ChildSetup setup = dialogue(dir, "in.txt\n");
    setup.hold_input = true;
    Child child(setup);
    ASSERT_TRUE(child.wait_for_output("Give Output File Name: ", 10.0)) << child.out();
    std::filesystem::remove(dir / "in.txt");
    child.give("out.txt\nq\n");
    child.end_input();
    ChildResult r = child.wait(10.0);
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 12) << r.err;
    EXPECT_TRUE(mentions(r.err, "end of file.*unit= 2")) << r.err;
    ASSERT_TRUE(std::filesystem::exists(dir / "in.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir / "in.txt"), 0u);
    EXPECT_EQ(read_file(dir / "out.txt"), title_and_heading);
}

// A failing report file must not take the scenario file or an earlier report
// with it: the first report keeps every line written before the failure.
TEST(FileConditions, DirectoryAsSecondReportKeepsTheFirstReport) {
    TempDir dir;
    write_file(dir / "a.txt", scenario);
    write_file(dir / "b.txt", scenario);
    std::filesystem::create_directory(dir / "out");
    ChildResult r = run_child(dialogue(dir, "a.txt\nfirst.txt\nb.txt\nout\nq\n"));
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 8) << r.err;
    std::string first = read_file(dir / "first.txt");
    ASSERT_EQ(first.substr(0, title_and_heading.size()), title_and_heading);
    EXPECT_EQ(first.size(), title_and_heading.size() + 127) << "one result line";
}

}  // namespace
