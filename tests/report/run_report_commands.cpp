// The orvika-report command end to end: what reaches standard output, a file
// named with -o, standard error and the exit status.

#include <gtest/gtest.h>

#include "tests/report/report_fixture.hpp"
#include "tests/report/run_report_binary.hpp"

namespace {

using namespace orvika::test;

const std::string report_with_asterisks =
    report_text({std::string(worked_line_1), std::string(worked_line_2)});

// The cells lose the padding of the fixed columns but keep their decimals, as in 0.200 and 45.00.
// The asterisks leave nothing between two commas after 12.5000, which keeps later cells in their
// columns. The code -1.000 stays an ordinary PERIOD value, and lines end in a bare line feed,
// unlike the report's CR LF.
const std::string expected_csv =
    "PERIOD,M,R_Rup,R_JB,R_x,V_S30,F_VS,Z1,F_RV,F_NM,Z_TOR,DIP,PSA_Ref,PSA,NL0,Tau,Sigma_N0,"
    "Total_Sigma\n"
    "0.200,6.50,20.00,18.50,18.50,760.0,0.0,40.5,1.0,0.0,3.0,45.00,0.1235,0.0988,-0.0321,0.3456,"
    "0.5000,0.6123\n"
    "-1.000,7.25,105.30,100.00,-100.00,270.0,1.0,327.0,0.0,1.0,0.0,90.00,12.5000,,0.0000,0.0150,"
    "0.5500,0.6264\n";

TEST(ReportCommands, CsvToStandardOutputWithANoteOnAsterisks) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report_with_asterisks);
    RunResult r = run_report(dir, {"csv", "r.txt"});
    // A lost value is a note and not a failure: the status stays 0, and the note goes to standard
    // error so that piped CSV holds nothing but data.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected_csv);
    EXPECT_EQ(r.err,
              "orvika-report: 1 field was filled with asterisks in the report (a value too wide "
              "for its field) and became an empty cell; line 4\n");
}

TEST(ReportCommands, CsvToAFileLeavesOnlyThatFile) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report_with_asterisks);
    // An existing target has to be replaced as a whole; the comparison with the full expected text
    // would show any remains of the old content.
    write_file(dir.path / "r.csv", "old content that must go\n");
    // Here -o stands before the report, whereas other tests put it after, so both orders must be
    // accepted.
    RunResult r = run_report(dir, {"csv", "-o", "r.csv", "r.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.path / "r.csv"), expected_csv);
    // The listing would reveal a temporary file that stayed behind after a successful run.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"r.csv", "r.txt"}));
}

TEST(ReportCommands, QuietWhenNothingIsLost) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    // The first worked line has neither asterisks nor a value a log axis cannot hold, so neither
    // command has anything to tell.
    write_file(dir.path / "r.txt", report_text({std::string(worked_line_1)}));
    for (std::string command : {"csv", "plot"}) {
        RunResult r = run_report(dir, {command, "r.txt"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(r.err, "") << command;
    }
}

TEST(ReportCommands, PlotToStandardOutputAndToAFileAreTheSame) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report_with_asterisks);
    RunResult to_stdout = run_report(dir, {"plot", "r.txt", "--sigma"});
    // The option --sigma stands after the report in the first run and before it in the second, so
    // equal output also shows that its position does not matter.
    RunResult to_file = run_report(dir, {"plot", "--sigma", "r.txt", "-o", "r.svg"});
    EXPECT_EQ(to_stdout.status, 0);
    EXPECT_EQ(to_file.status, 0);
    EXPECT_EQ(to_stdout.out.rfind("<?xml", 0), 0u);
    EXPECT_NE(to_stdout.out.find("</svg>\n"), std::string::npos);
    // The whole texts are compared, so the SVG may not contain anything that depends on the
    // target, such as the output file's name.
    EXPECT_EQ(read_file(dir.path / "r.svg"), to_stdout.out);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"r.svg", "r.txt"}));
    // The second line is the code -1 and goes to the table, so nothing is left
    // out of a curve and nothing is said.
    EXPECT_EQ(to_stdout.err, "");
}

TEST(ReportCommands, PlotSaysWhatItLeftOut) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    // PSA_Ref is valid on both lines and must not be mentioned. PSA has no drawable value at all,
    // yet the run still counts as a success.
    write_file(dir.path / "r.txt", report_text({spectrum_line("0.200", "0.1235", "0.0000"),
                                                 spectrum_line("0.300", "0.1235", "*")}));
    RunResult r = run_report(dir, {"plot", "r.txt", "-o", "r.svg"});
    EXPECT_EQ(r.status, 0);
    // The full wording is pinned here, with one message for each value left out, while the csv
    // command sums up its lost fields in one sentence.
    EXPECT_EQ(r.err,
              "orvika-report: r.txt: line 3: PSA is 0.0000 (zero to the report's decimals), "
              "which cannot stand on a log axis; left out of the PSA curve\n"
              "orvika-report: r.txt: line 4: PSA is a field of asterisks (too wide to print), "
              "which cannot stand on a log axis; left out of the PSA curve\n");
}

TEST(ReportCommands, UsageErrorsExitTwoWithTheUsage) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report_with_asterisks);
    // Each pair holds the arguments and the complaint they must cause. The report does exist, so
    // the cases that name it fail on their arguments and not on a missing file. An empty name
    // after -o counts as none, --sigma is refused for csv though plot knows it, and naming the
    // same report twice is still one too many.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no command given"},
        {{"draw", "r.txt"}, "unknown command 'draw'"},
        {{"csv"}, "no report named"},
        {{"plot", "-o", "x.svg"}, "no report named"},
        {{"plot", "r.txt", "-o"}, "-o needs a file name"},
        {{"plot", "r.txt", "-o", ""}, "-o needs a file name"},
        {{"csv", "r.txt", "-o", "a", "-o", "b"}, "-o given twice"},
        {{"csv", "r.txt", "--sigma"}, "unknown option '--sigma' for csv"},
        {{"plot", "r.txt", "-x"}, "unknown option '-x' for plot"},
        {{"plot", "r.txt", "r.txt"}, "more than one report named"},
        {{"--help", "csv"}, "--help takes nothing after it"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        RunResult r = run_report(dir, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The complaint has to come first and the usage text right after it, both on standard
        // error.
        EXPECT_EQ(r.err.rfind("orvika-report: " + message + "\nusage: orvika-report plot", 0), 0u)
            << r.err;
    }
    // Checked once after all runs: the output names x.svg, a and b appear among the arguments, but
    // none may have been created.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"r.txt"});
}

TEST(ReportCommands, HelpGoesToStandardOutput) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    RunResult r = run_report(dir, {"--help"});
    // Help that was asked for is a normal result, with status 0 and its text on standard output;
    // the same usage after a mistake goes to standard error with status 2.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: orvika-report plot REPORT", 0), 0u);
    EXPECT_EQ(r.err, "");
}

}  // namespace
