// Anything that orvika would never write is refused with the number of the
// first line that is wrong; the command then exits 2 and leaves no output file.

#include <gtest/gtest.h>

#include "report/report_reader.hpp"
#include "tests/report/report_fixture.hpp"
#include "tests/report/run_report_binary.hpp"

namespace {

using namespace orvika::report;
using namespace orvika::test;

struct BadCase {
    const char* name;
    std::string text;
    std::size_t line;
    const char* says;  // part of the message
};

// A valid result line of 125 characters, the starting point from which the cases below each spoil
// one thing.
std::string good() { return spectrum_line("0.200", "0.1235", "0.0988"); }

// `line` with the field of `column` replaced by `field`, exactly as given.
std::string with_field(std::size_t column, std::string_view field) {
    // c.first is an offset from zero, while messages count columns from 1: M starts at offset 7
    // and is reported as columns 8-12. The replacement must be exactly as wide as its column;
    // otherwise the line length changes and the length check is tested instead of the field.
    std::string line = good();
    const Column& c = result_columns[column];
    return line.replace(c.first, c.width, field);
}

std::vector<BadCase> bad_cases() {
    std::string heading(orvika::report_heading);
    std::string title(orvika::report_title);
    return {
        {"empty file", "", 1, "empty"},
        {"not a report", "PERIOD,M,R_Rup\r\n", 1, "expected the report title"},
        {"title off by one character", "Veltran and Osterby, 2009\r\n" + heading + "\r\n", 1,
         "expected the report title"},
        {"heading missing", title + "\r\n", 2, "heading line is missing"},
        {"heading without its last character",
         title + "\r\n" + heading.substr(0, 129) + "\r\n", 2, "130-character heading"},
        {"heading broken at a column",
         title + "\r\n" + heading.substr(0, 77) + "\r\n" + heading.substr(77) + "\r\n", 2,
         "130-character heading"},
        {"title twice", title + "\r\n" + title + "\r\n" + heading + "\r\n", 2, "heading"},
        {"bare line feeds", title + "\n" + heading + "\n", 1, "bare line feed"},
        {"last line cut short", report_text({good()}) + good().substr(0, 60), 4, "no line end"},
        {"result line one short", report_text({good(), good().substr(0, 124)}), 4,
         "this one has 124"},
        {"result line one long", report_text({good() + " "}), 3, "this one has 126"},
        {"blank line between results", report_text({good(), "", good()}), 4, "this one has 0"},
        {"heading repeated without a title", report_text({good(), heading}), 4, "this one has 130"},
        {"letters in a number field", report_text({with_field(col_m, "  abc")}), 3,
         "M (columns 8-12)"},
        {"too many decimals", report_text({good(), with_field(col_psa, " 0.12345")}), 4,
         "PSA (columns 86-93)"},
        {"too few decimals", report_text({with_field(col_period, "  0.20 ")}), 3, "PERIOD"},
        {"number at the left of its field", report_text({with_field(col_psa_ref, "0.1235  ")}), 3,
         "PSA_Ref"},
        {"Inf at the right of its field", report_text({with_field(col_tau, "     Inf")}), 3, "Tau"},
        {"a field only partly asterisks", report_text({with_field(col_nl0, "***.1235")}), 3, "NL0"},
        {"a lower-case inf", report_text({with_field(col_psa, "inf     ")}), 3, "PSA"},
        {"a tab inside a field", report_text({with_field(col_dip, "\t 45.00")}), 3, "\\x09"},
        {"two minus signs", report_text({with_field(col_r_x, " --18.50")}), 3, "R_x"},
        {"a second report without heading",
         report_text({good()}) + title + "\r\n" + good() + "\r\n", 5, "heading"},
    };
}

TEST(RejectMalformedReports, NamesTheFirstWrongLine) {
    for (const BadCase& c : bad_cases()) {
        SCOPED_TRACE(c.name);
        try {
            // The return value is dropped, since the exception is what counts. The failure on the
            // next line does not end the test, so the remaining cases still run.
            read_report(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.line_number, c.line);
            std::string what = e.what();
            EXPECT_EQ(what.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// The commands: each malformed report makes both exit 2 with the line in the
// message, and neither a new output file nor a temporary one is left behind.
TEST(RejectMalformedReports, CommandsExitTwoAndLeaveNoFile) {
    // The macro uses FAIL, which returns from the enclosing function, so it has to stand directly
    // in the test body and before the first run of the tool.
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "bad.txt", report_text({good(), good(), with_field(col_psa, " 0.0988x")}));
    for (std::string command : {"csv", "plot"}) {
        SCOPED_TRACE(command);
        RunResult r = run_report(dir, {command, "bad.txt", "-o", "out"});
        EXPECT_EQ(r.status, 2);
        // The command puts the name of the report in front of the reader's own message.
        EXPECT_NE(r.err.find("bad.txt: line 5: PSA"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Both commands share the directory, so a file left by csv would also fail the check after
        // plot.
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"bad.txt"});
    }
}

TEST(RejectMalformedReports, AnExistingOutputFileIsLeftAsItWas) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "bad.txt", report_text({good()}).substr(0, 200));
    write_file(dir.path / "out.csv", "keep me\n");
    RunResult r = run_report(dir, {"csv", "bad.txt", "-o", "out.csv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    // The old content must survive a failed run, so the target may not be opened for writing
    // before the report has been read in full.
    EXPECT_EQ(read_file(dir.path / "out.csv"), "keep me\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"bad.txt", "out.csv"}));
}

TEST(RejectMalformedReports, AMissingReportIsAnError) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    // The listing at the end must be empty: a report that cannot be opened may not leave even an
    // empty out.svg.
    RunResult r = run_report(dir, {"plot", "nowhere.txt", "-o", "out.svg"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot open 'nowhere.txt'"), std::string::npos) << r.err;
    EXPECT_TRUE(dir.entries().empty());
}

// An output that cannot be written is an error too, and leaves no temporary.
TEST(RejectMalformedReports, AnUnwritableTargetIsAnError) {
    ORVIKA_NEED_REPORT_BINARY();
    ScratchDir dir;
    write_file(dir.path / "r.txt", report_text({good()}));
    // A directory already holds the output name, so no file can take its place. The listing below
    // shows that it survives and that nothing else was left beside it.
    std::filesystem::create_directory(dir.path / "taken");
    RunResult r = run_report(dir, {"csv", "r.txt", "-o", "taken"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("taken"), std::string::npos) << r.err;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"r.txt", "taken"}));
    // Here the parent directory is missing, so the failure comes at creating the file and has its
    // own message.
    r = run_report(dir, {"csv", "r.txt", "-o", "no-such-dir/out.csv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot create"), std::string::npos) << r.err;
}

}  // namespace
